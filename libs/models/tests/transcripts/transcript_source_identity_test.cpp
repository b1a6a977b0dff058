// The source identity of a workspace file against a real workspace database: which `source_videos`
// rows qualify, which one wins, and the one localised failure.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/models/transcripts/transcript_source_identity.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models {
namespace {

using base::testing::run_script;

constexpr std::string_view kWorkspacesSql =
    "INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', '/w/one'), (2, 'two', '/w/two');";

class TranscriptSourceIdentityLookup : public base::testing::DatabaseTest {
 protected:
  TranscriptSourceIdentityLookup() : DatabaseTest({.fixture_sql = kWorkspacesSql}) {}
};

TEST_F(TranscriptSourceIdentityLookup, PicksTheNewestQualifyingSource) {
  struct Case {
    const char* name;
    std::string rows;  // VALUES of (id, project_space_id, platform, remote_video_id, canonical_url, metadata_json)
    std::optional<TranscriptSourceIdentity> expected;
  };
  const std::vector<Case> cases = {
      {"youtube without sourceUrl gives its canonical URL",
       "(1, 1, 'youtube', 'yt1', 'https://y/1', '{\"relativePath\":\"a/b.mp4\"}')",
       TranscriptSourceIdentity{"youtube", "https://y/1", "yt1"}},
      {"youtube with a null sourceUrl gives its canonical URL",
       "(1, 1, 'youtube', NULL, 'https://y/1', '{\"relativePath\":\"a/b.mp4\",\"sourceUrl\":null}')",
       TranscriptSourceIdentity{"youtube", "https://y/1", std::nullopt}},
      {"youtube sourceUrl is returned as stored",
       "(1, 1, 'youtube', 'yt1', 'https://y/1', '{\"relativePath\":\"a/b.mp4\",\"sourceUrl\":\" https://Y/1?t=3 \"}')",
       TranscriptSourceIdentity{"youtube", " https://Y/1?t=3 ", "yt1"}},
      {"bilibili without a text sourceUrl is skipped for an older youtube row",
       "(1, 1, 'youtube', 'yt1', 'https://y/1', '{\"relativePath\":\"a/b.mp4\"}'),"
       "(2, 1, 'bilibili', 'BV1', 'https://b/1', '{\"relativePath\":\"a/b.mp4\",\"sourceUrl\":7}')",
       TranscriptSourceIdentity{"youtube", "https://y/1", "yt1"}},
      {"bilibili without sourceUrl alone gives nothing",
       "(2, 1, 'bilibili', 'BV1', 'https://b/1', '{\"relativePath\":\"a/b.mp4\"}')", std::nullopt},
      {"the higher id wins whatever its platform",
       "(1, 1, 'youtube', 'yt1', 'https://y/1', '{\"relativePath\":\"a/b.mp4\"}'),"
       "(2, 1, 'bilibili', 'BV1', 'https://b/1', '{\"relativePath\":\"a/b.mp4\",\"sourceUrl\":\"https://b/1?p=2\"}')",
       TranscriptSourceIdentity{"bilibili", "https://b/1?p=2", "BV1"}},
      {"other platforms never qualify",
       "(1, 1, 'local', NULL, 'file:///a', '{\"relativePath\":\"a/b.mp4\",\"sourceUrl\":\"x\"}'),"
       "(2, 1, 'douyin', NULL, 'https://d/1', '{\"relativePath\":\"a/b.mp4\",\"sourceUrl\":\"x\"}'),"
       "(3, 1, 'kuaishou', NULL, 'https://k/1', '{\"relativePath\":\"a/b.mp4\",\"sourceUrl\":\"x\"}'),"
       "(4, 1, 'xiaohongshu', NULL, 'https://x/1', '{\"relativePath\":\"a/b.mp4\",\"sourceUrl\":\"x\"}'),"
       "(5, 1, 'xiaoyuzhou', NULL, 'https://z/1', '{\"relativePath\":\"a/b.mp4\",\"sourceUrl\":\"x\"}')",
       std::nullopt},
      {"another workspace's row with the same path is not returned",
       "(1, 2, 'youtube', 'yt1', 'https://y/1', '{\"relativePath\":\"a/b.mp4\"}')", std::nullopt},
      {"the path must match exactly",
       "(1, 1, 'youtube', 'yt1', 'https://y/1', '{\"relativePath\":\"a/B.mp4\"}'),"
       "(2, 1, 'youtube', 'yt2', 'https://y/2', NULL)",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(db(), "DELETE FROM source_videos; INSERT INTO source_videos (id, project_space_id, platform, "
                     "remote_video_id, canonical_url, metadata_json) VALUES " +
                         c.rows + ";");
    auto found = load_transcript_source_identity(db(), 1, "a/b.mp4");
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(*found, c.expected);
  }
}

TEST_F(TranscriptSourceIdentityLookup, UnreadableRowsAndFailuresGiveTheInvalidDataMessage) {
  // The newest qualifying row has a numeric sourceUrl: an error, and the older row is not tried.
  run_script(db(), "INSERT INTO source_videos (id, project_space_id, platform, canonical_url, metadata_json) VALUES "
                   "(1, 1, 'youtube', 'https://y/1', '{\"relativePath\":\"a.mp4\"}'),"
                   "(2, 1, 'youtube', 'https://y/2', '{\"relativePath\":\"a.mp4\",\"sourceUrl\":5}');");
  auto found = load_transcript_source_identity(db(), 1, "a.mp4");
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().message, "Shared transcript download or validation failed. Retry the task.");

  run_script(db(), "DROP TABLE source_videos;");
  base::set_process_locale("zh");
  auto failed = load_transcript_source_identity(db(), 1, "a.mp4");
  base::set_process_locale("en");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "已有转录数据下载或校验失败，请重试任务。");
}

}  // namespace
}  // namespace veltra::models
