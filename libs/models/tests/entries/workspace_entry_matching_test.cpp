// Which stored paths belong to a workspace entry (relative and absolute forms, either separator,
// prefix siblings, letter case), the media ids and proxy paths selected from media rows, and the
// clean-up failure report with its log line.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/models/entries/workspace_entry_matching.hpp"

namespace veltra::models {
namespace {

namespace log = base::log;

constexpr std::string_view kRoot = "/home/u/space";

TEST(WorkspaceEntryMatching, StoredPathsAtOrBelowTheEntryMatch) {
  struct Case {
    std::string stored;
    std::string relative;
    bool matches;
  };
  const std::vector<Case> cases = {
      // A folder entry: itself, relative and absolute paths below it, with either separator.
      {"clips", "clips", true},
      {"clips/a.mp4", "clips", true},
      {"clips/sub/b.mp4", "clips", true},
      {"clips\\sub\\b.mp4", "clips", true},
      {"/home/u/space/clips", "clips", true},
      {"/home/u/space/clips/a.mp4", "clips", true},
      {"\\home\\u\\space\\clips\\a.mp4", "clips", true},
      {"/home/u/space\\clips\\a.mp4", "clips", true},
      // Siblings that only share the name as a prefix, in both forms.
      {"clips2/c.mp4", "clips", false},
      {"clips2", "clips", false},
      {"/home/u/space/clips2/c.mp4", "clips", false},
      {"\\home\\u\\space\\clips2\\c.mp4", "clips", false},
      // Letter case counts.
      {"Clips/a.mp4", "clips", false},
      {"/home/u/space/CLIPS/a.mp4", "clips", false},
      // A file entry takes itself only.
      {"clips/a.mp4", "clips/a.mp4", true},
      {"/home/u/space/clips/a.mp4", "clips/a.mp4", true},
      {"\\home\\u\\space\\clips\\a.mp4", "clips/a.mp4", true},
      {"clips/a.mp4.srt", "clips/a.mp4", false},
      {"clips/a.mp", "clips/a.mp4", false},
      {"clips", "clips/a.mp4", false},
      // Another workspace's absolute path, and a relative path that is a suffix of it.
      {"/home/u/other/clips/a.mp4", "clips", false},
      {"space/clips/a.mp4", "clips", false},
      // A relative path given with "\" is not rewritten: it matches only through the absolute form,
      // which on this platform keeps the "\" inside one component and so turns it into "/".
      {"clips\\a.mp4", "clips\\a.mp4", false},
      {"clips/a.mp4", "clips\\a.mp4", false},
      {"/home/u/space/clips/a.mp4", "clips\\a.mp4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " under " + c.relative);
    EXPECT_EQ(workspace_entry_path_matches(c.stored, c.relative, kRoot), c.matches);
  }
}

TEST(WorkspaceEntryMatching, ARootWithATrailingSeparatorStillJoinsOnce) {
  EXPECT_TRUE(workspace_entry_path_matches("/home/u/space/clips/a.mp4", "clips", "/home/u/space/"));
  EXPECT_FALSE(workspace_entry_path_matches("/home/u/space//clips/a.mp4", "clips", "/home/u/space"));
}

TEST(WorkspaceEntryMatching, MediaIdsAndProxyPathsFollowRowOrder) {
  const std::vector<MediaPathRow> rows = {
      {9, "clips/z.mp4", ".veltra/proxy/9.mp4"},
      {2, "clips2/c.mp4", ".veltra/proxy/2.mp4"},
      {5, "/home/u/space\\clips\\sub\\b.mp4", std::nullopt},
      {7, "clips/a.mp4", "/abs/proxy/7.mp4"},
  };
  EXPECT_EQ(matching_media_ids(rows, "clips", kRoot), (std::vector<std::int64_t>{9, 5, 7}));
  EXPECT_EQ(matching_media_ids(rows, "nothing", kRoot), std::vector<std::int64_t>{});
  EXPECT_EQ(matching_media_ids({}, "clips", kRoot), std::vector<std::int64_t>{});

  struct Case {
    std::vector<std::int64_t> ids;
    std::vector<std::string> proxies;
  };
  const std::vector<Case> cases = {
      {{7, 9, 5}, {".veltra/proxy/9.mp4", "/abs/proxy/7.mp4"}},  // row order, not list order
      {{5}, {}},                                                  // no proxy although selected
      {{2, 2}, {".veltra/proxy/2.mp4"}},                          // one per row
      {{42}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matching_media_proxy_paths(rows, c.ids), c.proxies);
  }
}

std::mutex captured_mutex;
std::vector<std::string>& captured_lines() {
  static std::vector<std::string> lines;
  return lines;
}

TEST(WorkspaceEntryMatching, ACleanupFailureIsLoggedAndReportedAsTheStorageMessage) {
  static const bool installed =
      log::install_logger(log::Logger(log::Filter::for_command_line(), {false, false}, [](std::string_view line) {
        std::lock_guard lock(captured_mutex);
        captured_lines().emplace_back(line);
      }));
  if (!installed) GTEST_SKIP() << "another logger is installed in this process";
  base::set_process_locale("en");
  EXPECT_EQ(log_workspace_entry_cleanup_failure(base::Error{"no such table: video_cache"}),
            "Could not access the project media or cache. Check the project folder and permissions, then retry.");
  std::lock_guard lock(captured_mutex);
  ASSERT_EQ(captured_lines().size(), 1u);
  const std::string& line = captured_lines().front();
  EXPECT_NE(line.find(" ERROR veltra::models::workspace_entries Workspace entry cleanup failed: no such table: "
                      "video_cache"),
            std::string::npos)
      << line;
}

}  // namespace
}  // namespace veltra::models
