#include "veltra/core/workspace_media/video_cards.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "media_fixtures.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/models/favorites/favorite_video_store.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;
using base::testing::write_file_text;

TEST(IsHttpUrl, KeepsPlainWebLinksAsWritten) {
  struct Case {
    std::optional<std::string> link;
    bool kept;
  };
  const Case cases[] = {
      {"https://www.bilibili.com/video/BV1xx411c7mD?p=2", true},
      {"HTTP://Example.COM/a b", true},  // kept as written, not normalised
      {"http://example.com", true},
      {"https://user@example.com/x", false},
      {"https://user:pw@example.com/x", false},
      {"https://:pw@example.com/x", false},
      {"ftp://example.com/file", false},
      {"/relative/path", false},
      {"not a url", false},
      {"", false},
      {std::nullopt, false},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> kept = is_http_url(c.link);
    EXPECT_EQ(kept.has_value(), c.kept) << c.link.value_or("<none>");
    if (c.kept) {
      EXPECT_EQ(kept, c.link);
    }
  }
}

TEST(FindVideoThumbnailImage, PrefersJpgAndNeverLeavesTheWorkspace) {
  base::TempDirectory dir;
  base::TempDirectory outside;
  const fs::path root = dir / "space";
  fs::create_directories(root / "a");
  write_file_text(root / "a" / "clip.mp4", "v");
  write_file_text(root / "a" / "clip.png", "png");
  write_file_text(root / "a" / "clip.webp", "webp");
  EXPECT_EQ(find_video_thumbnail_image(root, "a/clip.mp4"), (root / "a" / "clip.png").string());
  write_file_text(root / "a" / "clip.jpg", "jpg");
  EXPECT_EQ(find_video_thumbnail_image(root, "a/clip.mp4"), (root / "a" / "clip.jpg").string());

  // A jpg that links outside the workspace is skipped for the next extension; a folder is no image.
  write_file_text(outside / "poster.jpg", "x");
  fs::create_symlink(outside / "poster.jpg", root / "b.jpg");
  fs::create_directory(root / "b.jpeg");
  write_file_text(root / "b.webp", "webp");
  EXPECT_EQ(find_video_thumbnail_image(root, "b.mov"), (root / "b.webp").string());
  EXPECT_EQ(find_video_thumbnail_image(root, "../" + outside.path().filename().string() + "/poster.mp4"), std::nullopt);
  EXPECT_EQ(find_video_thumbnail_image(root, "none.mp4"), std::nullopt);
  EXPECT_EQ(find_video_thumbnail_image(dir / "missing", "a/clip.mp4"), std::nullopt);
}

TEST(ResolveCardCreatorName, MatchesTitlesThenTheFirstBilibiliId) {
  const CreatorMap titles = {{"My Title", "Title Owner"}, {"Absent", std::nullopt}};
  const CreatorMap ids = {{"BV1xx411c7mD", "Id Owner"}, {"BV1yy411c7mE", "Second Owner"}};
  struct Case {
    const char* path;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"folder/My Title.mp4", "Title Owner"},
      {"  My Title  .mp4", "Title Owner"},                // the stem is trimmed
      {"My Title BV1xx411c7mD.mp4", "Id Owner"},
      {"dir/Absent.mp4", std::nullopt},                   // a title with no owner stops the search
      {"Some video-BV1xx411c7mD.mp4", "Id Owner"},
      {"Some video-bv1xx411c7mD.mp4", std::nullopt},     // lower-case prefix
      {"Some video-BV1xx411c7mDx.mp4", std::nullopt},    // a 13-character run is no id
      {"BV1zz411c7mF then BV1xx411c7mD.mp4", std::nullopt},  // only the first id is tried
      {"x_BV1yy411c7mE.flv", "Second Owner"},           // '_' ends a run like any non-alphanumeric
      {"x BV1yy411c7mE.part.flv", "Second Owner"},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_card_creator_name(c.path, titles, ids), c.expected) << c.path;
  EXPECT_EQ(resolve_card_creator_name("My Title.mp4", {}, ids), std::nullopt);

  EXPECT_EQ(resolve_card_creator_name_by_video_id("BV1xx411c7mD_p2", "whatever.mp4", titles, ids), "Id Owner");
  EXPECT_EQ(resolve_card_creator_name_by_video_id("BV1qq411c7mD", "My Title.mp4", titles, ids), "Title Owner");
  EXPECT_EQ(resolve_card_creator_name_by_video_id(std::nullopt, "x BV1yy411c7mE.mp4", titles, ids), "Second Owner");
}

TEST(ResolveCardDuration, UsesTheStoredDurationOnlyWhileTheFileIsUnchanged) {
  base::TempDirectory dir;
  write_file_text(dir / "clip.mp4", "12345");
  int probes = 0;
  const MediaDurationProbe probe = [&](const fs::path&) {
    ++probes;
    return base::Result<std::optional<std::int64_t>>(std::optional<std::int64_t>{4321});
  };
  EXPECT_EQ(resolve_card_duration(dir.path(), "clip.mp4", 1000, 5, probe), 1000.0);
  EXPECT_EQ(resolve_card_duration(dir.path(), "clip.mp4", 1000, std::nullopt, probe), 1000.0);
  EXPECT_EQ(probes, 0);
  EXPECT_EQ(resolve_card_duration(dir.path(), "clip.mp4", 1000, 6, probe), 4321.0);  // size changed
  EXPECT_EQ(resolve_card_duration(dir.path(), "clip.mp4", 0, std::nullopt, probe), 4321.0);
  EXPECT_EQ(resolve_card_duration(dir.path(), "clip.mp4", std::nullopt, std::nullopt, probe), 4321.0);
  EXPECT_EQ(probes, 3);
  EXPECT_EQ(resolve_card_duration(dir.path(), "gone.mp4", 1000, std::nullopt, probe), std::nullopt);
  EXPECT_EQ(resolve_card_duration(dir.path(), "../x.mp4", 1000, std::nullopt, probe), std::nullopt);
  const MediaDurationProbe failing = [](const fs::path&) { return base::Result<std::optional<std::int64_t>>(base::fail("bad")); };
  EXPECT_EQ(resolve_card_duration(dir.path(), "clip.mp4", std::nullopt, std::nullopt, failing), std::nullopt);
  const MediaDurationProbe zero = [](const fs::path&) {
    return base::Result<std::optional<std::int64_t>>(std::optional<std::int64_t>{0});
  };
  EXPECT_EQ(resolve_card_duration(dir.path(), "clip.mp4", std::nullopt, std::nullopt, zero), std::nullopt);
}

TEST(VideoPublication, IsCompleteOnlyWithARealUploadDayAndTheLinkKeys) {
  struct Case {
    const char* publication;
    bool complete;
  };
  const Case cases[] = {
      {R"({"thumbnail":null,"channel_url":null,"uploader_url":null,"upload_date":"20240131"})", true},
      {R"({"thumbnail":"t","channel_url":"c","upload_date":"20240131"})", false},  // no uploader_url
      {R"({"thumbnail":"t","channel_url":"c","uploader_url":"u","upload_date":"20240231"})", false},
      {R"({"thumbnail":"t","channel_url":"c","uploader_url":"u","upload_date":"2024-01-31"})", false},
      {R"({"thumbnail":"t","channel_url":"c","uploader_url":"u","upload_date":20240131})", false},
      {R"({"thumbnail":"t","channel_url":"c","uploader_url":"u","upload_date":"20240229"})", true},
      {R"(["thumbnail"])", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_video_publication_complete(nlohmann::json::parse(c.publication)), c.complete) << c.publication;
  }
}

TEST(VideoPublication, MergeNeverReplacesAUsableStoredValueWithAnEmptyOne) {
  struct Case {
    std::optional<const char*> stored;
    const char* fresh;
    const char* merged;
  };
  const Case cases[] = {
      {R"({"title":"Old","uploader":"Ann"})", R"({"title":"  ","uploader":null,"channel":"C"})",
       R"({"channel":"C","title":"Old","uploader":"Ann"})"},
      {R"({"uploader":"Ann"})", R"({"title":" ","upload_date":"2024-01-01"})",
       R"({"title":" ","upload_date":"2024-01-01","uploader":"Ann"})"},
      {R"({"title":"Old","upload_date":"20240101"})", R"({"title":"New","upload_date":"20241301"})",
       R"({"title":"New","upload_date":"20240101"})"},
      {R"({"title":"Old"})", R"({"title":0})", R"({"title":0})"},
      {std::nullopt, R"({"title":null})", R"({"title":null})"},
      {R"([1])", R"({"title":"x"})", R"({"title":"x"})"},
      {R"({"title":"Old"})", R"("text")", R"({"title":"Old"})"},
  };
  for (const Case& c : cases) {
    std::optional<nlohmann::json> stored;
    if (c.stored) stored = nlohmann::json::parse(*c.stored);
    EXPECT_EQ(merge_video_publication(stored, nlohmann::json::parse(c.fresh)), nlohmann::json::parse(c.merged))
        << c.stored.value_or("<none>") << " + " << c.fresh;
  }
}

// Adds a favourite row to the application database.
void add_favorite(const fs::path& app_database, const std::string& website, const std::string& folder,
                  const std::string& video_id, const std::string& data_json) {
  auto connection = models::ensure_favorite_tables(app_database);
  ASSERT_TRUE(connection) << connection.error().message;
  auto inserted = connection->execute(
      "INSERT INTO favorite_videos (website, account_id, folder_id, folder_name, video_id, data_json) "
      "VALUES (?, 'acct', ?, 'Folder', ?, ?)",
      website, folder, video_id, data_json);
  ASSERT_TRUE(inserted) << inserted.error().message;
}

void add_source_video(const testing::WorkspaceFixture& workspace, const std::string& platform,
                      const std::optional<std::string>& remote_id, const std::string& url,
                      const std::string& metadata_json) {
  base::Connection connection = workspace.workspace_db();
  auto inserted = connection.execute(
      "INSERT INTO source_videos (project_space_id, platform, remote_video_id, canonical_url, metadata_json) "
      "VALUES (?, ?, ?, ?, ?)",
      workspace.id, platform, remote_id, url, metadata_json);
  ASSERT_TRUE(inserted) << inserted.error().message;
}

TEST(ListWorkspaceVideoCards, ResolvesCreatorsPostersAndDurationsPerPath) {
  testing::WorkspaceFixture workspace;
  add_favorite(workspace.app_database, "bilibili", "f1", "BV1xx411c7mD", R"({"title":"Fav Title","owner":"Bili Owner"})");
  add_favorite(workspace.app_database, "bilibili", "f2", "BV1xx411c7mD", R"({"title":"Other","owner":"Later Owner"})");
  add_favorite(workspace.app_database, "bilibili", "f1", "BV1ee411c7mZ", R"({"title":"No Owner","owner":""})");
  add_favorite(workspace.app_database, "youtube", "LL", "yt1", R"({"owner":" Tuber "})");
  add_favorite(workspace.app_database, "youtube", "WL", "yt1", R"({"owner":"Tuber"})");
  add_favorite(workspace.app_database, "youtube", "LL", "yt2", R"({"owner":"One"})");
  add_favorite(workspace.app_database, "youtube", "WL", "yt2", R"({"owner":"Two"})");

  add_source_video(workspace, "bilibili", "BV1xx411c7mD_p3", "https://b/1", R"({"relativePath":"b/part.mp4"})");
  add_source_video(workspace, "youtube", "yt1", "https://y/1", R"({"relativePath":"y/agreed.mp4"})");
  add_source_video(workspace, "youtube", "yt2", "https://y/2", R"({"relativePath":"y/disputed.mp4"})");
  add_source_video(workspace, "youtube", "yt3", "https://y/3",
                   R"({"relativePath":"y/meta.mp4","creatorName":"  ","publication":{"uploader":" Up ","channel":"Ch"}})");
  // Two rows for one path: the newest decides, even when it yields no creator.
  add_source_video(workspace, "youtube", "yt1-old", "https://y/old", R"({"relativePath":"dup BV1xx411c7mD.mp4"})");
  add_source_video(workspace, "douyin", "d1", "https://d/1", R"({"relativePath":"dup BV1xx411c7mD.mp4"})");

  testing::make_clip(workspace.root / "indexed.mp4", 1.0);
  write_file_text(workspace.root / "indexed.jpg", "poster");
  workspace.index_media("indexed.mp4", 61234, {{"file_size_bytes", std::to_string(fs::file_size(workspace.root / "indexed.mp4"))}});
  testing::make_clip(workspace.root / "stale.mp4", 2.0);
  workspace.index_media("stale.mp4", 5000, {{"file_size_bytes", "+1"}});

  const std::vector<std::string> paths = {"b/part.mp4", "y/agreed.mp4", "y/disputed.mp4", "y/meta.mp4",
                                          "dup BV1xx411c7mD.mp4", "Fav Title.mkv", "indexed.mp4",
                                          "stale.mp4", "nothing.mp4", "nothing.mp4"};
  auto cards = list_workspace_video_cards(workspace.app_database, workspace.id, paths, ffprobe_duration_probe());
  ASSERT_TRUE(cards) << cards.error().message;
  ASSERT_EQ(cards->size(), paths.size());
  const std::optional<std::string> none;
  const std::optional<std::string> expected_creators[] = {"Bili Owner", "Tuber", none, "Up",   none,
                                                          "Bili Owner", none,    none, none, none};
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ((*cards)[i].relative_path, paths[i]);
    EXPECT_EQ((*cards)[i].creator_name, expected_creators[i]) << paths[i];
  }
  EXPECT_EQ((*cards)[6].duration_ms, 61234.0);
  EXPECT_EQ((*cards)[6].thumbnail_path, (workspace.root / "indexed.jpg").string());
  ASSERT_TRUE((*cards)[7].duration_ms);
  EXPECT_NEAR(*(*cards)[7].duration_ms, 2000.0, 150.0);  // stored size differs: probed again
  EXPECT_EQ((*cards)[8], (VideoCardDetails{"nothing.mp4", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ((*cards)[8], (*cards)[9]);

  auto empty = list_workspace_video_cards(workspace.app_database, workspace.id, {}, ffprobe_duration_probe());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  auto unknown = list_workspace_video_cards(workspace.app_database, workspace.id + 7, {}, ffprobe_duration_probe());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message.rfind("Failed to load workspace ", 0), 0u);
}

TEST(ListWorkspaceVideoCards, AnUnreadableFavouritesTableFailsWithTheFavouritesMessage) {
  testing::WorkspaceFixture workspace;
  {
    base::Connection connection = base::testing::open_or_die(workspace.app_database);
    base::testing::run_script(connection, "CREATE TABLE favorite_videos (id INTEGER PRIMARY KEY, website TEXT)");
  }
  auto cards = list_workspace_video_cards(workspace.app_database, workspace.id, {"a.mp4"}, ffprobe_duration_probe());
  ASSERT_FALSE(cards);
  EXPECT_EQ(cards.error().message, "Could not access the favorites database");
}

}  // namespace
}  // namespace veltra::core
