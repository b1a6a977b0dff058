// Model, resource and ffmpeg searches against a fake installed layout in a temporary directory.
#include "veltra/core/config/resource_paths.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "veltra/test_support/temp_directory.hpp"
#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/i18n/messages.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path, bool executable = false) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
  ::chmod(path.c_str(), executable ? 0755 : 0644);
}

class ResourcePathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"MIRAVO_MODEL_DIR", "DAZOZO_MODEL_DIR", "FFMPEG_PATH", "DAZOZO_FFMPEG_PATH", "VELTRA_SOURCE_DIR"}) {
      ::unsetenv(name);
    }
    ::setenv("PATH", "", 1);
    set_configured_model_dir(std::nullopt);
    config.executable_path = dir.path() / "app" / "bin" / "Veltra";
    config.resource_dir = dir.path() / "app" / "res";
    touch(*config.executable_path, true);
    fs::current_path(dir.path());
  }
  void TearDown() override { set_configured_model_dir(std::nullopt); }
  fs::path bin() const { return dir.path() / "app" / "bin"; }

  base::TempDirectory dir;
  base::AppPathsConfig config = base::AppPathsConfig::under(dir.path());
  std::optional<base::ScopedAppPaths> paths;
  void install() { paths.emplace(config); }
};

TEST_F(ResourcePathsTest, ModelDirsAreSortedWithoutRepeats) {
  install();
  ::setenv("MIRAVO_MODEL_DIR", (dir.path() / "zz").c_str(), 1);
  ::setenv("DAZOZO_MODEL_DIR", (dir.path() / "zz").c_str(), 1);
  set_configured_model_dir(dir.path() / "aa");
  auto dirs = resolve_models_dir();
  EXPECT_TRUE(std::is_sorted(dirs.begin(), dirs.end()));
  EXPECT_EQ(std::count(dirs.begin(), dirs.end(), dir.path() / "zz"), 1);
  EXPECT_EQ(std::count(dirs.begin(), dirs.end(), bin() / "resources"), 1);
  EXPECT_EQ(std::count(dirs.begin(), dirs.end(), dir.path() / "models"), 1);
  EXPECT_EQ(configured_model_dir(), dir.path() / "aa");
  ::setenv("MIRAVO_MODEL_DIR", "", 1);
  auto with_empty = resolve_models_dir();
  EXPECT_EQ(with_empty.front(), fs::path());
}

TEST_F(ResourcePathsTest, ResourceSearchSkipsWrongKindsAndHonoursWantDir) {
  install();
  fs::create_directories(dir.path() / "not-a-file");
  touch(dir.path() / "extra" / "sub" / "model.bin");
  ::setenv("TEST_MODEL_PATH", (dir.path() / "not-a-file").c_str(), 1);
  ResourceLookup request{"sub", "model.bin", "[T]", "not found", {"TEST_MODEL_PATH"}, {dir.path() / "extra"}, false};
  EXPECT_EQ(get_resource_path(request).value(), dir.path() / "extra" / "sub" / "model.bin");

  fs::create_directories(bin() / "resources" / "fsts");
  ResourceLookup want_dir{"fsts", "ignored.txt", "[T]", "no dir", {}, {}, true};
  EXPECT_EQ(get_resource_path(want_dir).value(), bin() / "resources" / "fsts");

  ResourceLookup missing{"", "absent.bin", "[T]", "absent.bin missing", {}, {}, false};
  auto r = get_resource_path(missing);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "absent.bin missing");
}

TEST_F(ResourcePathsTest, VisionModelExplicitPathFailsAtOnceWithTranslatedText) {
  install();
  base::set_process_locale("en");
  auto r = resolve_lfm_vl_model_file(dir.path() / "nope.gguf", "m.gguf", {}, {},
                                     "rust.shot_comprehend.error.model_not_found");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().message.find((dir.path() / "nope.gguf").string()), std::string::npos) << r.error().message;
  touch(dir.path() / "models" / "m.gguf");
  EXPECT_EQ(resolve_lfm_vl_model_file(std::nullopt, "m.gguf", {}, {}, "k").value(), dir.path() / "models" / "m.gguf");
}

TEST_F(ResourcePathsTest, AppResourceLookupOrder) {
  install();
  fs::create_directories(*config.resource_dir / "resources" / "fsts");
  EXPECT_EQ(resolve_app_resource("fsts"), *config.resource_dir / "resources" / "fsts");
  fs::create_directories(*config.resource_dir / "fsts");
  EXPECT_EQ(resolve_app_resource("fsts"), *config.resource_dir / "fsts");
  touch(bin() / "resources" / "rules.txt");
  EXPECT_EQ(resolve_app_resource("rules.txt"), bin() / "resources" / "rules.txt");
  EXPECT_FALSE(resolve_app_resource("missing").has_value());
}

TEST_F(ResourcePathsTest, FfmpegAcceptsOnlyExecutableFilesAndKeepsOverridePriority) {
  install();
  auto not_found = ffmpeg_path();
  ASSERT_FALSE(not_found.has_value());
  EXPECT_NE(not_found.error().message.find("\nSearched 14 locations.\n"), std::string::npos);
  EXPECT_TRUE(not_found.error().message.starts_with("FFmpeg binary not found in any candidate location."));

  // PATH, with a directory listed twice.
  touch(dir.path() / "usr" / "bin" / "ffmpeg", true);
  std::string path_var = (dir.path() / "usr" / "bin").string() + ":" + (dir.path() / "usr" / "bin").string();
  ::setenv("PATH", path_var.c_str(), 1);
  EXPECT_EQ(ffmpeg_path().value(), dir.path() / "usr" / "bin" / "ffmpeg");

  // A copy beside the executable wins over PATH; a non-executable one does not count.
  touch(bin() / "binaries" / "ffmpeg", false);
  EXPECT_EQ(ffmpeg_path().value(), dir.path() / "usr" / "bin" / "ffmpeg");
  touch(bin() / "binaries" / "ffmpeg", true);
  EXPECT_EQ(ffmpeg_path().value(), bin() / "binaries" / "ffmpeg");

  // Overrides come first, but only as executable files.
  ::setenv("FFMPEG_PATH", (dir.path() / "usr").c_str(), 1);  // a directory
  EXPECT_EQ(ffmpeg_path().value(), bin() / "binaries" / "ffmpeg");
  touch(dir.path() / "plain" / "ffmpeg", false);
  ::setenv("FFMPEG_PATH", (dir.path() / "plain" / "ffmpeg").c_str(), 1);
  EXPECT_EQ(ffmpeg_path().value(), bin() / "binaries" / "ffmpeg");
  touch(dir.path() / "custom" / "ffmpeg", true);
  ::setenv("FFMPEG_PATH", (dir.path() / "custom" / "ffmpeg").c_str(), 1);
  EXPECT_EQ(ffmpeg_path().value(), dir.path() / "custom" / "ffmpeg");
}

}  // namespace
}  // namespace veltra::core
