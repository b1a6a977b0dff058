#include "veltra/core/workspace_media/video_publication.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "media_fixtures.hpp"
#include "veltra/core/video_cache/video_cache_store.hpp"
#include "veltra/models/favorites/favorite_video_store.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/core/config/config_store.hpp"
#include "veltra/test_support/fake_process_runner.hpp"
#include "veltra/test_support/temp_app_paths.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kLoadFailed = "Unable to load video author and publication date";

class VideoPublicationTest : public ::testing::Test {
 protected:
  testing::WorkspaceFixture workspace;

  std::int64_t add_source(const std::string& platform, const std::optional<std::string>& remote_id,
                          const std::string& url, const std::string& metadata_json) {
    base::Connection connection = workspace.workspace_db();
    auto inserted = connection.execute(
        "INSERT INTO source_videos (project_space_id, platform, remote_video_id, canonical_url, metadata_json) "
        "VALUES (?, ?, ?, ?, ?)",
        workspace.id, platform, remote_id, url, metadata_json);
    EXPECT_TRUE(inserted) << inserted.error().message;
    return connection.last_insert_rowid();
  }

  void add_favorite(const std::string& website, const std::string& folder, const std::string& video_id,
                    const std::string& data_json) {
    auto connection = models::ensure_favorite_tables(workspace.app_database);
    ASSERT_TRUE(connection) << connection.error().message;
    ASSERT_TRUE(connection->execute(
        "INSERT INTO favorite_videos (website, account_id, folder_id, folder_name, video_id, data_json) "
        "VALUES (?, 'acct', ?, 'Folder', ?, ?)",
        website, folder, video_id, data_json));
  }

  std::optional<std::string> stored_member(std::int64_t id, const std::string& member) {
    base::Connection connection = workspace.workspace_db();
    auto value = connection.query_value<std::optional<std::string>>(
        "SELECT metadata_json -> ? FROM source_videos WHERE id = ?", "$." + member, id);
    EXPECT_TRUE(value) << value.error().message;
    return value ? *value : std::nullopt;
  }

  // A selector that hands out a temporary cookie file in the hidden directory, as a platform login does.
  fs::path cookie_file;
  int selections = 0;
  CookieSelector selector() {
    return [this](std::string_view, const fs::path& hidden_dir) -> base::Result<CookieSelection> {
      ++selections;
      cookie_file = hidden_dir / "login.cookies";
      base::testing::write_file_text(cookie_file, "# Netscape HTTP Cookie File\n");
      return CookieSelection({"--cookies", cookie_file.string()}, cookie_file);
    };
  }

  std::optional<json> cached(const std::string& relative_path) {
    auto publication = get_workspace_cached_video_publication(workspace.app_database, workspace.id, relative_path);
    EXPECT_TRUE(publication) << publication.error().message;
    return publication ? *publication : std::nullopt;
  }
};

TEST_F(VideoPublicationTest, SourceUrlComesFromTheVideoCacheWhenItIsAPlainWebLink) {
  add_source("youtube", "a", "https://www.youtube.com/watch?v=a", R"({"relativePath":"Youtube/a.mp4"})");
  add_source("local", std::nullopt, "file:///x", R"({"relativePath":"local.mp4"})");
  {
    auto connection = open_video_cache(workspace.root);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute("INSERT INTO video_cache (relative_path, source_url) VALUES "
                                    "('ftp.mp4', 'ftp://host/x'), ('user.mp4', 'https://me@host/x')"));
  }
  struct Case {
    const char* path;
    std::optional<std::string> expected;
  };
  const Case cases[] = {{"Youtube/a.mp4", "https://www.youtube.com/watch?v=a"},
                        {"local.mp4", std::nullopt},
                        {"ftp.mp4", std::nullopt},
                        {"user.mp4", std::nullopt},
                        {"none.mp4", std::nullopt}};
  for (const Case& c : cases) {
    auto link = get_workspace_video_source_url(workspace.app_database, workspace.id, c.path);
    ASSERT_TRUE(link) << link.error().message;
    EXPECT_EQ(*link, c.expected) << c.path;
  }
  auto failed = get_workspace_video_source_url(workspace.app_database, workspace.id + 5, "Youtube/a.mp4");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Unable to read the original video link");
}

TEST_F(VideoPublicationTest, CachedPublicationRepairsAMissingCoverFromFavourites) {
  const std::int64_t complete =
      add_source("youtube", "y1", "https://y/1", R"({"relativePath":"a.mp4","publication":{"thumbnail":"T","x":1}})");
  const std::int64_t blank =
      add_source("bilibili", "BV1xx411c7mD_p3", "https://b/1", R"({"relativePath":"b.mp4","publication":{"thumbnail":"  ","title":"B"}})");
  const std::int64_t bare = add_source("youtube", "yt_p2", "https://y/2", R"({"relativePath":"c.mp4"})");
  add_source("youtube", "y4", "https://y/4", R"({"relativePath":"arr.mp4","publication":[1,2]})");
  add_source("youtube", "y5", "https://y/5", R"({"relativePath":"local.mp4","publication":{"title":"P"}})");
  add_source("local", "y5", "file:///l", R"({"relativePath":"local.mp4"})");
  add_source("youtube", "y6", "https://y/6", R"({"relativePath":"broken.mp4"})");
  {
    base::Connection connection = workspace.workspace_db();
    ASSERT_TRUE(connection.execute(
        "UPDATE source_videos SET metadata_json = json_set(metadata_json, '$.publication', 'not json{') "
        "WHERE canonical_url = 'https://y/6'"));
  }
  add_favorite("bilibili", "f1", "BV1xx411c7mD", R"({"cover":"https://img/old.jpg"})");
  add_favorite("bilibili", "f2", "BV1xx411c7mD", R"({"cover":"   "})");  // newer but blank: skipped
  add_favorite("youtube", "LL", "yt_p2", R"({"cover":" https://img/yt.jpg"})");
  add_favorite("youtube", "LL", "y4", R"({"cover":"https://img/y4.jpg"})");
  add_favorite("youtube", "LL", "y5", R"({"cover":"https://img/y5.jpg"})");

  EXPECT_EQ(cached("a.mp4"), json::parse(R"({"thumbnail":"T","x":1})"));
  EXPECT_EQ(cached("b.mp4"), json::parse(R"({"thumbnail":"https://img/old.jpg","title":"B"})"));
  EXPECT_EQ(stored_member(blank, "publication"), R"({"thumbnail":"https://img/old.jpg","title":"B"})");
  // A YouTube id keeps its "_p"; the cover is taken untrimmed; a new object holds only the cover.
  EXPECT_EQ(cached("c.mp4"), json::parse(R"({"thumbnail":" https://img/yt.jpg"})"));
  EXPECT_EQ(stored_member(bare, "publication"), R"({"thumbnail":" https://img/yt.jpg"})");
  EXPECT_EQ(cached("arr.mp4"), json::parse("[1,2]"));
  EXPECT_EQ(cached("local.mp4"), json::parse(R"({"title":"P"})"));  // the newest row is local: no repair
  EXPECT_EQ(cached("none.mp4"), std::nullopt);
  EXPECT_EQ(stored_member(complete, "publication"), R"({"thumbnail":"T","x":1})");

  auto broken = get_workspace_cached_video_publication(workspace.app_database, workspace.id, "broken.mp4");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message, kLoadFailed);
  auto unknown = get_workspace_cached_video_publication(workspace.app_database, workspace.id + 3, "a.mp4");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, kLoadFailed);
}

// A fetcher that answers scripted results and counts its calls.
struct ScriptedFetcher {
  base::Result<json> snapshot = base::fail("VIDEO_DOWNLOAD_FAILED");
  base::Result<std::string> description = base::fail("VIDEO_DOWNLOAD_FAILED");
  int snapshot_calls = 0;
  int description_calls = 0;
  std::vector<std::string> links;

  std::vector<std::vector<std::string>> cookies;

  VideoMetadataFetcher fetcher() {
    return {[this](std::string_view link, const std::vector<std::string>& cookie_arguments) {
              ++snapshot_calls;
              links.emplace_back(link);
              cookies.push_back(cookie_arguments);
              return snapshot;
            },
            [this](std::string_view link, const std::vector<std::string>& cookie_arguments) {
              ++description_calls;
              links.emplace_back(link);
              cookies.push_back(cookie_arguments);
              return description;
            }};
  }
};

TEST_F(VideoPublicationTest, PublicationIsFetchedOnlyWhenIncompleteAndMergedOverTheStoredOne) {
  const std::int64_t complete = add_source(
      "youtube", "y1", "https://y/1",
      R"({"relativePath":"done.mp4","publication":{"thumbnail":null,"channel_url":"c","uploader_url":"u","upload_date":"20240131"}})");
  const std::int64_t partial = add_source(
      "bilibili", "b1", "https://canonical/b1",
      R"({"relativePath":"partial.mp4","sourceUrl":"https://source/b1","publication":{"uploader":"Ann","title":"Old","upload_date":"20240231"}})");
  add_source("youtube", "y3", "https://y/3", R"({"relativePath":"bare.mp4"})");
  add_source("local", std::nullopt, "file:///l", R"({"relativePath":"local.mp4"})");

  ScriptedFetcher scripted;
  scripted.snapshot = json::parse(
      R"({"id":"b1","title":"New","uploader":null,"upload_date":"20240301","thumbnail":"T","channel_url":"C","uploader_url":"U","description":"d"})");
  auto done = get_workspace_video_publication(workspace.app_database, workspace.id, "done.mp4", scripted.fetcher(), selector());
  ASSERT_TRUE(done);
  EXPECT_EQ(scripted.snapshot_calls, 0);
  EXPECT_EQ(*done, json::parse(R"({"thumbnail":null,"channel_url":"c","uploader_url":"u","upload_date":"20240131"})"));
  EXPECT_EQ(stored_member(complete, "publication"),
            R"({"thumbnail":null,"channel_url":"c","uploader_url":"u","upload_date":"20240131"})");

  auto merged = get_workspace_video_publication(workspace.app_database, workspace.id, "partial.mp4", scripted.fetcher(), selector());
  ASSERT_TRUE(merged) << merged.error().message;
  const json expected = json::parse(
      R"({"channel_url":"C","description":"d","id":"b1","thumbnail":"T","title":"New","upload_date":"20240301","uploader":"Ann","uploader_url":"U"})");
  EXPECT_EQ(*merged, expected);
  EXPECT_EQ(scripted.links, std::vector<std::string>{"https://source/b1"});
  EXPECT_EQ(scripted.cookies, (std::vector<std::vector<std::string>>{{"--cookies", cookie_file.string()}}));
  EXPECT_EQ(cookie_file.parent_path(), workspace.root / ".veltra");
  EXPECT_FALSE(fs::exists(cookie_file)) << "the temporary cookie file outlived the command";
  EXPECT_EQ(stored_member(partial, "publication"), expected.dump());  // keys in byte order, compact

  EXPECT_EQ(get_workspace_video_publication(workspace.app_database, workspace.id, "local.mp4", scripted.fetcher(), selector()).value(),
            std::nullopt);

  // A failing fetch falls back to a stored publication, and fails without one.
  ScriptedFetcher failing;
  {
    base::Connection connection = workspace.workspace_db();
    ASSERT_TRUE(connection.execute(
        "UPDATE source_videos SET metadata_json = json_set(metadata_json, '$.publication', json('{\"title\":\"Kept\"}')) "
        "WHERE id = ?", partial));
  }
  EXPECT_EQ(get_workspace_video_publication(workspace.app_database, workspace.id, "partial.mp4", failing.fetcher(), selector()).value(),
            json::parse(R"({"title":"Kept"})"));
  auto bare = get_workspace_video_publication(workspace.app_database, workspace.id, "bare.mp4", failing.fetcher(), selector());
  ASSERT_FALSE(bare);
  EXPECT_EQ(bare.error().message, kLoadFailed);
}

TEST_F(VideoPublicationTest, DescriptionIsCachedAndFetchedThroughTheRightPath) {
  const std::int64_t stored_empty =
      add_source("youtube", "y1", "https://www.youtube.com/watch?v=1", R"({"relativePath":"empty.mp4","description":""})");
  const std::int64_t youtube = add_source("youtube", "y2", "https://www.youtube.com/watch?v=2", R"({"relativePath":"yt.mp4"})");
  const std::int64_t douyin = add_source("douyin", "d1", "https://v.douyin.com/abc/", R"({"relativePath":"dy.mp4"})");
  add_source("xiaohongshu", "x1", "https://xhslink.com/a", R"({"relativePath":"xhs.mp4"})");

  ScriptedFetcher scripted;
  scripted.description = std::string("");
  scripted.snapshot = json::parse(R"({"description":"  share text  "})");
  EXPECT_EQ(get_workspace_video_description(workspace.app_database, workspace.id, "empty.mp4", scripted.fetcher(), selector()).value(), "");
  EXPECT_EQ(scripted.description_calls + scripted.snapshot_calls, 0);
  EXPECT_EQ(selections, 0);
  EXPECT_EQ(stored_member(stored_empty, "description"), "\"\"");

  EXPECT_EQ(get_workspace_video_description(workspace.app_database, workspace.id, "yt.mp4", scripted.fetcher(), selector()).value(), "");
  EXPECT_EQ(scripted.description_calls, 1);
  EXPECT_EQ(stored_member(youtube, "description"), "\"\"");

  EXPECT_EQ(get_workspace_video_description(workspace.app_database, workspace.id, "dy.mp4", scripted.fetcher(), selector()).value(),
            "  share text  ");  // share pages: the snapshot's text, untrimmed
  EXPECT_EQ(scripted.snapshot_calls, 1);
  EXPECT_EQ(stored_member(douyin, "description"), "\"  share text  \"");
  EXPECT_EQ(get_workspace_video_description(workspace.app_database, workspace.id, "xhs.mp4", scripted.fetcher(), selector()).value(),
            std::nullopt);

  ScriptedFetcher failing;
  add_source("bilibili", "b9", "https://www.bilibili.com/video/BV9", R"({"relativePath":"fail.mp4"})");
  auto failed = get_workspace_video_description(workspace.app_database, workspace.id, "fail.mp4", failing.fetcher(), selector());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Could not load the original video description");
  EXPECT_FALSE(fs::exists(cookie_file)) << "the temporary cookie file outlived a failed command";
}

TEST(YtDlpMetadataFetcher, RunsYtDlpWithTheDescriptionArgumentsAndReadsItsJson) {
  base::FakeProcessRunner fake;
  fake.script_run("yt-dlp", base::FakeProcessRunner::exits(0, " \"  A description\\n \"\n"));
  fake.script_run("yt-dlp", base::FakeProcessRunner::exits(0, "null\n"));
  fake.script_run("yt-dlp", base::FakeProcessRunner::exits(0, "NA\n"));
  fake.script_run("yt-dlp", base::FakeProcessRunner::exits(1, "", "ERROR: private video"));
  fake.script_run("yt-dlp", base::FakeProcessRunner::exits(
                                 0, R"({"id":"v","title":"T","uploader":"U","formats":[],"upload_date":"20240101"})"));
  YtDlpOptions options;
  options.runner = &fake;
  const VideoMetadataFetcher fetcher = yt_dlp_metadata_fetcher(options);
  const std::vector<std::string> cookies = {"--cookies", "/c.txt"};

  EXPECT_EQ(fetcher.fetch_description("https://y/1", cookies).value(), "A description");
  EXPECT_EQ(fetcher.fetch_description("https://y/1", cookies).value(), "");
  EXPECT_EQ(fetcher.fetch_description("https://y/1", cookies).error().message, "VIDEO_DOWNLOAD_FAILED");
  EXPECT_EQ(fetcher.fetch_description("https://y/1", cookies).error().message, "VIDEO_DOWNLOAD_FAILED");
  const std::vector<std::string> expected = {"--ignore-config", "--no-plugin-dirs", "--no-playlist", "--skip-download",
                                             "--socket-timeout", "10", "--retries", "1", "--print", "%(description)j",
                                             "--cookies", "/c.txt", "--", "https://y/1"};
  EXPECT_EQ(fake.calls()[0].command.arguments, expected);

  auto snapshot = fetcher.fetch_metadata_snapshot("https://y/2", {});
  ASSERT_TRUE(snapshot) << snapshot.error().message;
  EXPECT_EQ(*snapshot, json::parse(R"({"id":"v","title":"T","description":null,"uploader":"U","upload_date":"20240101",
      "uploader_url":null,"channel_url":null,"thumbnail":null,"channel":null,"duration":null,"timestamp":null})"));
}

class DownloadCookieSelectionTest : public base::testing::TempAppPathsTest {
 protected:
  void SetUp() override { ASSERT_TRUE(init_config_store()); }
};

TEST_F(DownloadCookieSelectionTest, FollowsTheCookieSettingExceptForXiaoyuzhou) {
  base::TempDirectory hidden;
  base::testing::write_file_text(hidden / "mine.cookies", "x");
  struct Case {
    std::optional<json> setting;
    std::string link;
    std::optional<std::vector<std::string>> arguments;  // none: VIDEO_DOWNLOAD_COOKIE_CONFIG_INVALID
  };
  const std::vector<Case> cases = {
      {std::nullopt, "https://www.bilibili.com/video/BV1", std::vector<std::string>{}},
      {json{{"kind", "none"}}, "https://www.bilibili.com/video/BV1", std::vector<std::string>{}},
      {json{{"kind", "browser"}, {"browser", "firefox"}}, "https://www.bilibili.com/video/BV1",
       std::vector<std::string>{"--cookies-from-browser", "firefox"}},
      {json{{"kind", "browser"}, {"browser", "firefox"}}, "https://www.xiaoyuzhoufm.com/episode/1",
       std::vector<std::string>{}},
      {json{{"kind", "file"}, {"filePath", (hidden / "mine.cookies").string()}}, "https://v.douyin.com/x/",
       std::vector<std::string>{"--cookies", (hidden / "mine.cookies").string()}},
      {json{{"kind", "file"}, {"filePath", (hidden / "gone.cookies").string()}}, "https://v.douyin.com/x/", std::nullopt},
      {json{{"kind", "browser"}, {"browser", "netscape"}}, "https://v.douyin.com/x/", std::nullopt},
      {json{{"kind", "cloud"}}, "https://v.douyin.com/x/", std::nullopt},
      {json("firefox"), "https://v.douyin.com/x/", std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.setting) {
      ASSERT_TRUE(set_config_value(kVideoDownloadCookiesKey, *c.setting));
    }
    auto selection = select_download_cookies(c.link, hidden.path());
    if (c.arguments) {
      ASSERT_TRUE(selection) << selection.error().message;
      EXPECT_EQ(selection->arguments(), *c.arguments) << c.link;
    } else {
      ASSERT_FALSE(selection) << c.setting->dump();
      EXPECT_EQ(selection.error().message, "VIDEO_DOWNLOAD_COOKIE_CONFIG_INVALID");
    }
  }
}

TEST(ShareLinks, AreRecognisedByHost) {
  EXPECT_TRUE(is_share_page_url("https://v.douyin.com/abc/"));
  EXPECT_TRUE(is_share_page_url("https://www.kuaishou.com/short-video/1"));
  EXPECT_TRUE(is_share_page_url("https://www.xiaoyuzhoufm.com/episode/1"));
  EXPECT_FALSE(is_share_page_url("https://notdouyin.com/x"));
  EXPECT_FALSE(is_share_page_url("https://www.youtube.com/watch?v=1"));
  EXPECT_FALSE(is_share_page_url("not a link"));
}

}  // namespace
}  // namespace veltra::core
