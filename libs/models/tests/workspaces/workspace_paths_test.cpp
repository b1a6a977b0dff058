// The workspace path checks against a real folder tree with files, links into and out of the
// workspace, a dangling link, a link loop, a pipe and the hidden folders.
#include "veltra/models/workspaces/workspace_paths.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::models {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A path on success, or the exact error text.
using Outcome = std::variant<fs::path, std::string>;

template <class T>
std::string describe(const base::Result<T>& result) {
  if (!result) return "error: " + result.error().message;
  if constexpr (std::is_same_v<T, std::string>) {
    return "ok: " + *result;
  } else {
    return "ok: " + result->string();
  }
}

std::string describe(const Outcome& outcome) {
  if (const auto* path = std::get_if<fs::path>(&outcome)) return "ok: " + path->string();
  return "error: " + std::get<std::string>(outcome);
}

class WorkspacePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_ / "ws";
    outside_ = temp_ / "outside";
    for (const char* file : {"videos/clip.mp4", "默认/视频 一.mp4", ".veltra/db.sqlite", ".miravo/db.sqlite",
                             ".git/config", "videos/.veltra/note.txt"}) {
      base::testing::write_file_text(root_ / file, "x");
    }
    fs::create_directories(root_ / "videos/sub");
    base::testing::write_file_text(outside_ / "secret.mp4", "x");
    fs::create_directory_symlink(outside_, root_ / "link_out");
    fs::create_symlink(outside_ / "secret.mp4", root_ / "link_out_file");
    fs::create_directory_symlink(root_ / "videos", root_ / "link_in");
    fs::create_symlink(root_ / "videos/clip.mp4", root_ / "link_in_file");
    fs::create_directory_symlink(root_ / ".veltra", root_ / "link_hidden");
    fs::create_symlink(outside_ / "missing.mp4", root_ / "dangling");
    fs::create_symlink(root_ / "loop", root_ / "loop");
    ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0600), 0);
    fs::create_directory_symlink(root_, temp_ / "ws_link");
  }

  base::TempDirectory temp_;
  fs::path root_;
  fs::path outside_;
};

TEST_F(WorkspacePaths, ResolveWorkspaceDirectory) {
  struct Case {
    std::string text;
    std::string label;
    Outcome expected;
  };
  const std::string ws = root_.string();
  const std::vector<Case> cases = {
      {ws, "Workspace path", root_},
      {"  " + ws + "/ \n", "Workspace path", root_},
      {ws + "/videos/../默认", "Workspace path", root_ / "默认"},
      {ws + "//videos/./sub", "Workspace path", root_ / "videos/sub"},
      {"", "Workspace path", "Workspace path cannot be empty"s},
      {" \t\u3000", "Workspace path", "Workspace path cannot be empty"s},
      {"", "Parent path", "Parent path cannot be empty"s},
      {"ws/videos", "Workspace path", "Workspace path must be an absolute path"s},
      {"./" + ws, "Workspace path", "Workspace path must be an absolute path"s},
      {ws + "/missing", "Workspace path", "Workspace path does not exist: No such file or directory"s},
      {ws + "/videos/clip.mp4/x", "Workspace path", "Workspace path does not exist: Not a directory"s},
      {ws + "/videos/clip.mp4", "Workspace path", "Workspace path must point to a directory"s},
      {ws + "/pipe", "Workspace path", "Workspace path must point to a directory"s},
      // A link is never taken as the folder, not even with a trailing separator that would follow it.
      {ws + "/link_in", "Workspace path", "Workspace path must point to a directory"s},
      {ws + "/link_in/", "Workspace path", "Workspace path must point to a directory"s},
      {(temp_ / "ws_link").string() + "//", "Workspace path", "Workspace path must point to a directory"s},
      // The platform would stop reading at the NUL byte and look at the workspace itself.
      {ws + std::string("\0/missing", 9), "Workspace path",
       "Workspace path does not exist: file name contained an unexpected NUL byte"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(resolve_workspace_directory(c.text, c.label)), describe(c.expected))
        << "path text: " << c.text;
  }
}

TEST_F(WorkspacePaths, NormalizeWorkspaceRelativePath) {
  struct Case {
    std::string text;
    std::string expected;  // "ok: <text>" or "error: <message>"
  };
  const std::string empty = "error: Workspace relative path cannot be empty";
  const std::string invalid = "error: Workspace relative path contains invalid segments";
  const std::vector<Case> cases = {
      {"  /a/b.mp4/ ", "ok: a/b.mp4"},
      {"a//b", "ok: a//b"},
      {"a/./b", "ok: a/./b"},
      {"a/.", "ok: a/."},
      {"...", "ok: ..."},
      {"..a/b..", "ok: ..a/b.."},
      {"默认/视频 一.mp4", "ok: 默认/视频 一.mp4"},
      {"\u3000默认/a.mp4\u3000", "ok: 默认/a.mp4"},
      {".veltra/db.sqlite", "ok: .veltra/db.sqlite"},
      {"", empty},
      {"///", empty},
      {" \t\n", empty},
      {" / ", empty},
      {"a/../b", invalid},
      {"..", invalid},
      {"a/..", invalid},
      {"./a", invalid},
      {".", invalid},
      {"C:/x", invalid},
      {"c:x", invalid},
      {"\\a", invalid},
      {"\\\\server\\share\\a", invalid},
      {"a\\..\\b", invalid},
      {".\\a", invalid},
      {std::string("a/\0b", 4), invalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(normalize_workspace_relative_path(c.text)), c.expected) << "relative path: " << c.text;
  }
}

TEST_F(WorkspacePaths, ResolveWorkspaceMediaFile) {
  struct Case {
    fs::path root;
    std::string relative;
    Outcome expected;
  };
  const fs::path clip = root_ / "videos/clip.mp4";
  const fs::path secret = outside_ / "secret.mp4";
  const std::vector<Case> cases = {
      {root_, "videos/clip.mp4", clip},
      {root_, " /videos/clip.mp4/ ", clip},
      {root_, "videos//./clip.mp4", clip},
      {root_, "默认/视频 一.mp4", root_ / "默认/视频 一.mp4"},
      {root_, "link_in_file", clip},
      {root_, "link_in/clip.mp4", clip},
      {root_, "videos", "Workspace media path must point to a file: " + (root_ / "videos").string()},
      {root_, "link_in", "Workspace media path must point to a file: " + (root_ / "videos").string()},
      {root_, "pipe", "Workspace media path must point to a file: " + (root_ / "pipe").string()},
      {root_, "link_out_file", "Workspace media file escapes the workspace root: " + secret.string()},
      {root_, "link_out/secret.mp4", "Workspace media file escapes the workspace root: " + secret.string()},
      {root_, "videos/missing.mp4",
       "Failed to resolve workspace media file " + (root_ / "videos/missing.mp4").string() +
           ": No such file or directory"},
      {root_, "dangling",
       "Failed to resolve workspace media file " + (root_ / "dangling").string() + ": No such file or directory"},
      {root_, "loop",
       "Failed to resolve workspace media file " + (root_ / "loop").string() + ": Too many levels of symbolic links"},
      {root_, "../outside/secret.mp4", "Workspace relative path contains invalid segments"s},
      {root_, "", "Workspace relative path cannot be empty"s},
      // The hidden folders hold the databases and the repository, never media to play.
      {root_, ".veltra/db.sqlite", base::translate("space.invalid_path")},
      {root_, " /.miravo/db.sqlite", base::translate("space.invalid_path")},
      {root_, ".git/config", base::translate("space.invalid_path")},
      {root_, "link_hidden/db.sqlite", base::translate("space.invalid_path")},
      {root_, "videos/.veltra/note.txt", root_ / "videos/.veltra/note.txt"},
      // The root must be canonical: through a link every file seems to lie outside it.
      {temp_ / "ws_link", "videos/clip.mp4", "Workspace media file escapes the workspace root: " + clip.string()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(resolve_workspace_media_file(c.root, c.relative)), describe(c.expected))
        << "root: " << c.root << ", relative path: " << c.relative;
  }
}

TEST_F(WorkspacePaths, ResolveWorkspaceRelativePath) {
  struct Case {
    fs::path root;
    std::string relative;
    Outcome expected;
  };
  const std::string invalid = base::translate("space.invalid_path");
  const std::vector<Case> cases = {
      {root_, "videos/clip.mp4", root_ / "videos/clip.mp4"},
      {root_, "videos/new/deeper.mp4", root_ / "videos/new/deeper.mp4"},
      {root_, "videos/", root_ / "videos/"},
      {root_, "videos//./clip.mp4", root_ / "videos//./clip.mp4"},
      {root_, "默认/新 视频.mp4", root_ / "默认/新 视频.mp4"},
      {root_, "link_in/new.mp4", root_ / "link_in/new.mp4"},
      {root_, "videos/.veltra/note.txt", root_ / "videos/.veltra/note.txt"},
      {root_, "videos/clip.mp4/x", root_ / "videos/clip.mp4/x"},
      {temp_ / "ws_link", "videos/clip.mp4", root_ / "videos/clip.mp4"},
      {root_, "", invalid},
      {root_, "/etc/passwd", invalid},
      {root_, "../outside/secret.mp4", invalid},
      {root_, "videos/../../outside", invalid},
      {root_, "videos/..", invalid},
      {root_, "./videos", invalid},
      {root_, ".", invalid},
      {root_, "C:/x", invalid},
      {root_, "videos\\..\\..\\outside", invalid},
      {root_, std::string("videos\0/../x", 12), invalid},
      {root_, ".veltra/db.sqlite", invalid},
      {root_, ".veltra", invalid},
      {root_, ".veltra/", invalid},
      {root_, ".miravo/db.sqlite", invalid},
      {root_, ".git/config", invalid},
      {root_, "link_out", invalid},
      {root_, "link_out/new.mp4", invalid},
      {root_, "link_out_file", invalid},
      // Reaching the hidden folder through a link is refused like naming it.
      {root_, "link_hidden/db.sqlite", invalid},
      // A write through a dangling link would create its target outside the workspace.
      {root_, "dangling", invalid},
      {root_, "dangling/x.mp4", invalid},
      {root_, "loop", "Too many levels of symbolic links"s},
      {temp_ / "missing", "videos/clip.mp4", "No such file or directory"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(resolve_workspace_relative_path(c.root, c.relative)), describe(c.expected))
        << "root: " << c.root << ", relative path: " << c.relative;
  }
  EXPECT_EQ(base::translate("space.invalid_path", "en"), "The cached video path is invalid.");
}

TEST_F(WorkspacePaths, CanonicalWorkspaceEntryPath) {
  struct Case {
    std::string relative;
    std::string expected;  // "ok: <text>" or "error: <message>"
  };
  const std::string invalid = "error: " + base::translate("space.invalid_path");
  const std::vector<Case> cases = {
      {"videos/clip.mp4", "ok: videos/clip.mp4"},
      {"videos//clip.mp4", "ok: videos/clip.mp4"},
      {"videos/./clip.mp4", "ok: videos/clip.mp4"},
      {"videos/", "ok: videos"},
      {"videos/new.mp4", "ok: videos/new.mp4"},
      {"videos/new/deeper.mp4", "ok: videos/new/deeper.mp4"},
      // Links on the way are followed; the entry itself stays the link.
      {"link_in/clip.mp4", "ok: videos/clip.mp4"},
      {"link_in", "ok: link_in"},
      {"link_in/", "ok: link_in"},
      {"link_in_file", "ok: link_in_file"},
      {"默认/视频 一.mp4", "ok: 默认/视频 一.mp4"},
      {".veltra/db.sqlite", invalid},
      {"link_hidden/db.sqlite", invalid},
      {"link_out/secret.mp4", invalid},
      {"videos/..", invalid},
      {"", invalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(canonical_workspace_entry_path(root_, c.relative)), c.expected) << "relative path: " << c.relative;
  }
}

}  // namespace
}  // namespace veltra::models
