#include "veltra/core/workspace_media/workspace_media_paths.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "media_fixtures.hpp"
#include "veltra/test_support/fake_process_runner.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;
using base::testing::write_file_text;

// Sets the modification time of `path` to `base` plus `offset`.
void set_mtime(const fs::path& path, fs::file_time_type base, std::chrono::seconds offset) {
  fs::last_write_time(path, base + offset);
}

TEST(CanonicalWorkspaceRoot, ResolvesDirectoriesAndNamesWhatIsWrong) {
  base::TempDirectory dir;
  fs::create_directories(dir / "space" / "sub");
  write_file_text(dir / "file.txt", "x");
  fs::create_directory_symlink(dir / "space", dir / "link");

  EXPECT_EQ(canonical_workspace_root((dir / "link").string()).value(), dir / "space");
  EXPECT_EQ(canonical_workspace_root((dir / "space" / "sub" / "..").string()).value(), dir / "space");

  const std::string missing = (dir / "missing").string();
  auto error = canonical_workspace_root(missing);
  ASSERT_FALSE(error);
  EXPECT_EQ(error.error().message.rfind("Failed to resolve workspace directory " + missing + ": ", 0), 0u);
  auto file = canonical_workspace_root((dir / "file.txt").string());
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message, "Workspace path must point to a directory: " + (dir / "file.txt").string());

  EXPECT_EQ(resolve_workspace_db_path((dir / "link").string()).value(), dir / "space" / ".veltra" / "db.sqlite");
  EXPECT_EQ(resolve_workspace_vector_db_path((dir / "space").string()).value(),
            dir / "space" / ".veltra" / "vec.sqlite");
}

TEST(ResolveWorkspaceEntry, TargetsRootFoldersAndFilesInsideTheRootOnly) {
  base::TempDirectory dir;
  base::TempDirectory outside;
  const fs::path root = dir / "space";
  fs::create_directories(root / "folder");
  write_file_text(root / "folder" / "clip.mp4", "x");
  write_file_text(outside / "secret.mp4", "x");
  fs::create_symlink(outside / "secret.mp4", root / "escape.mp4");

  using Kind = WorkspaceEntryTarget::Kind;
  EXPECT_EQ(resolve_workspace_entry(root.string(), std::nullopt).value(), (WorkspaceEntryTarget{Kind::directory, root}));
  EXPECT_EQ(resolve_workspace_entry(root.string(), " /folder/ ").value(),
            (WorkspaceEntryTarget{Kind::directory, root / "folder"}));
  EXPECT_EQ(resolve_workspace_entry(root.string(), "folder/clip.mp4").value(),
            (WorkspaceEntryTarget{Kind::file, root / "folder" / "clip.mp4"}));

  struct Case {
    const char* relative;
    std::string expected_prefix;
  };
  const Case failures[] = {
      {"", "Workspace relative path cannot be empty"},
      {"a/../b", "Workspace relative path contains invalid segments"},
      {"escape.mp4", "Workspace path escapes the workspace root: " + (outside / "secret.mp4").string()},
      {"nope.mp4", "Failed to resolve workspace entry " + (root / "nope.mp4").string() + ": "},
  };
  for (const Case& c : failures) {
    auto target = resolve_workspace_entry(root.string(), std::string_view(c.relative));
    ASSERT_FALSE(target) << c.relative;
    EXPECT_EQ(target.error().message.rfind(c.expected_prefix, 0), 0u) << target.error().message;
  }
}

TEST(PlaybackCopyRules, DecideProxyAndPreviewFromTheIndexedMetadata) {
  struct Case {
    models::MediaFileMetadata metadata;
    bool proxy;
    bool preview;
  };
  const Case cases[] = {
      {{{"width", "3840"}}, true, false},
      {{{"width", "3839"}, {"bitrate_kbps", "50000"}}, false, false},
      {{{"bitrate_kbps", "50001"}}, true, false},
      {{{"bitrate_kbps", "+50001"}}, true, false},
      {{{"width", "4k"}, {"bitrate_kbps", "1 000"}}, false, false},       // not numbers: 0
      {{{"width", "99999999999999999999"}}, false, false},                // overflow: 0
      {{{"video_codec", "Apple ProRes 422 HQ"}}, true, false},
      {{{"video_codec", "hevc (Main 10)"}}, true, false},
      {{{"video_codec", "hevc"}}, false, false},
      {{{"video_codec", "h264 (High 4:2:2)"}}, true, true},
      {{{"video_codec", "h264"}, {"container_brand", "QuickTime / MOV"}}, false, true},
      {{{"video_codec", "H264"}, {"file_extension", "MOV"}}, false, true},
      {{{"video_codec", "h264"}, {"file_extension", "mp4"}, {"container_brand", "isom"}}, false, false},
      {{{"video_codec", "h264 4:4:4"}}, false, true},
      {{{"video_codec", "vp9"}, {"file_extension", "mov"}}, false, false},
      {{}, false, false},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& [key, value] : c.metadata) label += key + "=" + value + " ";
    EXPECT_EQ(needs_proxy_video(c.metadata), c.proxy) << label;
    EXPECT_EQ(needs_compatible_preview(c.metadata), c.preview) << label;
  }
  EXPECT_FALSE(needs_proxy_video(std::nullopt));
  EXPECT_FALSE(needs_compatible_preview(std::nullopt));
}

TEST(PlaybackCopyPaths, NameProxiesByPathAndPreviewsByDigest) {
  base::TempDirectory dir;
  const fs::path hidden = dir.path() / ".veltra";
  EXPECT_EQ(workspace_proxy_video_path(dir.path(), " /a/clip.final.mov/ ").value(),
            hidden / "proxy" / "v2" / "a" / "clip.final.mp4");
  EXPECT_EQ(workspace_proxy_video_path(dir.path(), "noext").value(), hidden / "proxy" / "v2" / "noext.mp4");
  EXPECT_FALSE(workspace_proxy_video_path(dir.path(), "../x.mov"));

  // The digest of "a.mp4" followed by 0xFF (see the SipHash test for its reference value).
  EXPECT_EQ(compatible_preview_path(dir.path(), "a.mp4").value(), hidden / "previews" / "video-preview-fdb7f66e9daf8728.mp4");
  // The text is used as sent: another spelling of one file names another preview.
  EXPECT_NE(compatible_preview_path(dir.path(), "a.mp4").value(), compatible_preview_path(dir.path(), "/a.mp4").value());
}

TEST(PreviewStaleness, ComparesModificationTimesWithEqualTimesCurrent) {
  base::TempDirectory dir;
  const fs::path source = dir / "video.mov";
  const fs::path copy = dir / "copy.mp4";
  write_file_text(source, "video");
  EXPECT_TRUE(is_preview_stale(source, copy).value());  // no copy
  EXPECT_FALSE(find_current_proxy_video(source, copy).value());

  write_file_text(copy, "copy");
  const auto now = fs::last_write_time(source);
  set_mtime(copy, now, std::chrono::seconds(0));
  EXPECT_FALSE(is_preview_stale(source, copy).value());
  EXPECT_EQ(find_current_proxy_video(source, copy).value(), copy);
  set_mtime(copy, now, std::chrono::seconds(-10));
  EXPECT_TRUE(is_preview_stale(source, copy).value());
  EXPECT_FALSE(find_current_proxy_video(source, copy).value());

  // A copy whose source is gone is neither current nor re-encoded: the source error is reported.
  fs::remove(source);
  auto missing = is_preview_stale(source, copy);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message.rfind("Failed to inspect source video modification time " + source.string(), 0), 0u);
}

TEST(CompatiblePreview, EncodesWithFfmpegOnceAndThenReusesTheCopy) {
  base::TempDirectory dir;
  const fs::path source = dir / "clip.mov";
  testing::make_clip(source, 1.0, {"-c:v", "libx264", "-pix_fmt", "yuv444p"});
  const fs::path preview = dir / ".veltra" / "previews" / "video-preview-0000000000000001.mp4";

  ASSERT_TRUE(ensure_compatible_preview(source, preview)) << "first encode";
  ASSERT_TRUE(fs::is_regular_file(preview));
  auto probed = ffprobe_duration_probe()(preview);
  ASSERT_TRUE(probed) << probed.error().message;
  ASSERT_TRUE(*probed);
  EXPECT_NEAR(static_cast<double>(**probed), 1000.0, 150.0);
  for (const auto& entry : fs::directory_iterator(preview.parent_path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".video-preview-")) << "temporary file left behind";
  }

  // A current preview runs nothing: a runner without scripted replies would fail any start.
  base::FakeProcessRunner idle;
  MediaTools idle_tools;
  idle_tools.runner = &idle;
  ASSERT_TRUE(ensure_compatible_preview(source, preview, idle_tools));
  EXPECT_TRUE(idle.calls().empty());
}

TEST(CompatiblePreview, ReportsAFailedEncodeAndRemovesItsTemporaryFile) {
  base::TempDirectory dir;
  const fs::path source = dir / "clip.mov";
  write_file_text(source, "not a video");
  const fs::path previews = dir / "previews";

  base::FakeProcessRunner fake;
  fake.script_run("/opt/ffmpeg", base::FakeProcessRunner::exits(1, "", "  \n"));
  const MediaTools tools{.runner = &fake, .locate_ffmpeg = [] { return base::Result<fs::path>(fs::path("/opt/ffmpeg")); }};
  auto failed = ensure_compatible_preview(source, previews / "p.mp4", tools);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message,
            "Failed to create compatible video preview for " + source.string() + ": ffmpeg exited with a non-zero status");
  ASSERT_EQ(fake.calls().size(), 1u);
  const std::vector<std::string> arguments = fake.calls()[0].command.arguments;
  ASSERT_EQ(arguments.size(), 18u);
  EXPECT_EQ(arguments[2], source.string());
  EXPECT_EQ(arguments[12], "scale=1920:-2:force_original_aspect_ratio=decrease,format=yuv420p");
  EXPECT_TRUE(arguments[17].starts_with((previews / ".video-preview-").string()));
  EXPECT_TRUE(fs::is_empty(previews));

  // The real ffmpeg on a file that is not a video: its own standard error is the reason.
  auto real = ensure_compatible_preview(source, previews / "p.mp4");
  ASSERT_FALSE(real);
  EXPECT_NE(real.error().message.find("Invalid data found"), std::string::npos) << real.error().message;
  EXPECT_TRUE(fs::is_empty(previews));
}

TEST(WorkspaceMediaDuration, ProbesFilesInsideTheWorkspaceOnly) {
  testing::WorkspaceFixture workspace;
  base::TempDirectory outside;
  testing::make_clip(workspace.root / "clip.mp4", 2.0);
  testing::make_clip(outside / "other.mp4", 1.0);
  fs::create_symlink(outside / "other.mp4", workspace.root / "link.mp4");
  const MediaDurationProbe probe = ffprobe_duration_probe();

  auto seconds = workspace_media_duration_seconds(workspace.app_database, workspace.id,
                                                  (workspace.root / "clip.mp4").string(), probe);
  ASSERT_TRUE(seconds) << seconds.error().message;
  EXPECT_NEAR(*seconds, 2.0, 0.15);

  int probes = 0;
  const MediaDurationProbe counting = [&](const fs::path& path) {
    ++probes;
    return probe(path);
  };
  for (const fs::path& path : {outside / "other.mp4", workspace.root / "link.mp4"}) {
    auto refused = workspace_media_duration_seconds(workspace.app_database, workspace.id, path.string(), counting);
    ASSERT_FALSE(refused) << path;
    EXPECT_EQ(refused.error().message, "Media file must belong to the active workspace");
  }
  EXPECT_EQ(probes, 0);

  auto missing = workspace_media_duration_seconds(workspace.app_database, workspace.id,
                                                  (workspace.root / "nope.mp4").string(), probe);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message.rfind("Failed to resolve media file path: ", 0), 0u);

  const MediaDurationProbe no_duration = [](const fs::path&) {
    return base::Result<std::optional<std::int64_t>>(std::optional<std::int64_t>{});
  };
  auto unavailable = workspace_media_duration_seconds(workspace.app_database, workspace.id,
                                                      (workspace.root / "clip.mp4").string(), no_duration);
  ASSERT_FALSE(unavailable);
  EXPECT_EQ(unavailable.error().message, "Media duration is unavailable");

  auto no_workspace = workspace_media_duration_seconds(workspace.app_database, workspace.id + 99,
                                                       (workspace.root / "clip.mp4").string(), probe);
  ASSERT_FALSE(no_workspace);
  EXPECT_EQ(no_workspace.error().message.rfind("Failed to load workspace ", 0), 0u);
}

}  // namespace
}  // namespace veltra::core
