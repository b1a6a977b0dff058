// Media file rows against a real workspace database: registration and refresh (ids, kept and
// overwritten columns, 64-bit times), metadata replacement (value types, all-or-nothing with and
// without the caller's transaction), path lookups, summaries, loading an indexed file and listing the
// indexed relative paths.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/time/clock.hpp"
#include "veltra/models/media/media_file_store.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::query_int;
using base::testing::query_strings;
using base::testing::run_script;

constexpr std::int64_t kFirstTime = 1'700'000'000;
constexpr std::int64_t kLaterTime = 4'200'000'000;  // beyond 32 bits

MediaFileUpsert sample_file(std::string path = "/w/one/clip.mp4") {
  return MediaFileUpsert{.project_space_id = 1,
                         .file_path = std::move(path),
                         .file_name = "clip.mp4",
                         .file_extension = "mp4",
                         .media_type = "video",
                         .mime_type = "video/mp4",
                         .file_size_bytes = 8'000'000'000,
                         .duration_ms = 3'600'000,
                         .import_source = std::string(media_import_source_batch_index),
                         .timestamp = kFirstTime};
}

constexpr std::string_view kWorkspacesSql =
    "INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', '/w/one'), (2, 'two', '/w/two');";

class MediaFileStore : public base::testing::DatabaseTest {
 protected:
  MediaFileStore() : DatabaseTest({.fixture_sql = kWorkspacesSql}) {}

  std::int64_t upsert_or_fail(const MediaFileUpsert& file) {
    auto id = upsert_media_file(db(), file);
    EXPECT_TRUE(id) << id.error().message;
    return id ? *id : -1;
  }
  // Every column of media file `id`, "|"-separated, NULL as NULL.
  std::string row_of(std::int64_t id) {
    const auto rows = query_strings(
        db(), fmt::format("SELECT project_space_id || '|' || file_path || '|' || file_name || '|' || "
                          "quote(file_extension) || '|' || media_type || '|' || quote(mime_type) || '|' || "
                          "quote(file_size_bytes) || '|' || quote(duration_ms) || '|' || quote(proxy_video_path) || "
                          "'|' || quote(summary) || '|' || quote(checksum_sha256) || '|' || quote(import_source) || "
                          "'|' || imported_at || '|' || created_at || '|' || updated_at FROM media_files WHERE id = {}",
                          id));
    return rows.empty() ? "(none)" : rows.front();
  }
  // "key|value|type|created|updated" of media file `id`, in insertion order.
  std::vector<std::string> metadata_of(std::int64_t id) {
    return query_strings(db(), fmt::format("SELECT metadata_key || '|' || quote(metadata_value) || '|' || value_type || "
                                           "'|' || created_at || '|' || updated_at FROM media_file_metadata "
                                           "WHERE media_file_id = {} ORDER BY id",
                                           id));
  }
  void replace_or_fail(std::int64_t id, const MediaFileMetadata& metadata, std::int64_t timestamp = kFirstTime) {
    auto replaced = replace_media_file_metadata(db(), id, metadata, timestamp);
    ASSERT_TRUE(replaced) << replaced.error().message;
  }
};

TEST_F(MediaFileStore, RegistrationKeepsTheIdAndCreationTimesAndRefreshesTheRest) {
  const std::int64_t id = upsert_or_fail(sample_file());
  EXPECT_EQ(row_of(id),
            "1|/w/one/clip.mp4|clip.mp4|'mp4'|video|'video/mp4'|8000000000|3600000|NULL|NULL|NULL|"
            "'workspace_batch_index'|1700000000|1700000000|1700000000");
  run_script(db(), fmt::format("UPDATE media_files SET summary = 'kept', proxy_video_path = '/p.mp4', "
                               "checksum_sha256 = 'abc' WHERE id = {}",
                               id));
  const std::int64_t other = upsert_or_fail(sample_file("/w/one/other.mp4"));
  EXPECT_NE(other, id);

  struct Case {
    const char* name;
    MediaFileUpsert file;
    std::string row;
  };
  MediaFileUpsert cleared = sample_file();
  cleared.file_extension.reset();
  cleared.mime_type.reset();
  cleared.duration_ms.reset();
  cleared.timestamp = kLaterTime;
  MediaFileUpsert moved = sample_file();
  moved.project_space_id = 2;
  moved.file_name = "renamed.mkv";
  moved.media_type = "audio";
  moved.file_size_bytes = 12;
  moved.import_source = std::string(media_import_source_lightweight_index);
  moved.timestamp = kLaterTime + 1;
  const std::vector<Case> cases = {
      {"absent optional values clear the stored ones", cleared,
       "1|/w/one/clip.mp4|clip.mp4|NULL|video|NULL|8000000000|NULL|'/p.mp4'|'kept'|'abc'|"
       "'workspace_batch_index'|1700000000|1700000000|4200000000"},
      {"another workspace takes the row over", moved,
       "2|/w/one/clip.mp4|renamed.mkv|'mp4'|audio|'video/mp4'|12|3600000|'/p.mp4'|'kept'|'abc'|"
       "'workspace_lightweight_index'|1700000000|1700000000|4200000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(upsert_or_fail(c.file), id);
    EXPECT_EQ(row_of(id), c.row);
  }

  // A second connection registering the same path gets the same id.
  auto second = base::testing::open_or_die(path_);
  auto again = upsert_media_file(second, sample_file());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, id);
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM media_files"), 2);
}

TEST_F(MediaFileStore, RegistrationFailuresNameTheStepAndChangeNothing) {
  upsert_or_fail(sample_file());
  const auto before = database_snapshot(db());
  MediaFileUpsert unknown_workspace = sample_file("/w/three/a.mp4");
  unknown_workspace.project_space_id = 3;
  auto failed = upsert_media_file(db(), unknown_workspace);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Failed to upsert media file record: FOREIGN KEY constraint failed");
  EXPECT_EQ(database_snapshot(db()), before);
}

TEST(MediaMetadataValueType, NumbersAreWholeDecimalFloatingPointLiterals) {
  struct Case {
    const char* value;
    const char* type;
  };
  const std::vector<Case> cases = {
      {"3", "number"},      {"42", "number"},       {"-0.5", "number"},     {"1e-3", "number"},
      {"-2.5e3", "number"}, {"+7", "number"},       {".5", "number"},       {"5.", "number"},
      {"1E+10", "number"},  {"1e999", "number"},    {"inf", "number"},      {"-Infinity", "number"},
      {"+INF", "number"},   {"nan", "number"},      {"NaN", "number"},      {"-nAn", "number"},
      {"", "text"},         {"+", "text"},          {"-", "text"},          {".", "text"},
      {"1 000", "text"},    {" 1", "text"},         {"1 ", "text"},         {"1\n", "text"},
      {"1,5", "text"},      {"0x1A", "text"},       {"12:30", "text"},      {"a1", "text"},
      {"1e", "text"},       {"1e+", "text"},        {"e5", "text"},         {"--1", "text"},
      {"+-1", "text"},      {"infinit", "text"},    {"infinityy", "text"},  {"nan(1)", "text"},
      {"1.2.3", "text"},    {"１２", "text"},        {"1_000", "text"},      {"in f", "text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("\"{}\"", c.value));
    EXPECT_EQ(media_metadata_value_type(c.value), c.type);
  }
}

TEST_F(MediaFileStore, MetadataReplacementSwapsTheWholeSetInKeyOrder) {
  const std::int64_t id = upsert_or_fail(sample_file());
  const std::int64_t other = upsert_or_fail(sample_file("/w/one/other.mp4"));
  replace_or_fail(other, {{"relative_path", "other.mp4"}});

  replace_or_fail(id, {{"width", "1920"}, {"relative_path", "clip.mp4"}, {"Zeta", "-2.5e3"}, {"empty", ""}, {"ü", "x"}},
                  kLaterTime);
  EXPECT_EQ(metadata_of(id), (std::vector<std::string>{
                                 "Zeta|'-2.5e3'|number|4200000000|4200000000",
                                 "empty|''|text|4200000000|4200000000",
                                 "relative_path|'clip.mp4'|text|4200000000|4200000000",
                                 "width|'1920'|number|4200000000|4200000000",
                                 "ü|'x'|text|4200000000|4200000000",
                             }));

  replace_or_fail(id, {{"index_status", "completed"}});
  EXPECT_EQ(metadata_of(id), std::vector<std::string>{"index_status|'completed'|text|1700000000|1700000000"});
  replace_or_fail(id, {});
  EXPECT_TRUE(metadata_of(id).empty());
  EXPECT_EQ(metadata_of(other), std::vector<std::string>{"relative_path|'other.mp4'|text|1700000000|1700000000"});

  // An unknown file with nothing to store is not an error; with something to store it is.
  replace_or_fail(999, {});
  auto unknown = replace_media_file_metadata(db(), 999, {{"a", "1"}}, kFirstTime);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "Failed to insert media metadata row a: FOREIGN KEY constraint failed");
}

TEST_F(MediaFileStore, AFailedMetadataReplacementKeepsThePreviousSet) {
  const std::int64_t id = upsert_or_fail(sample_file());
  replace_or_fail(id, {{"index_status", "completed"}, {"relative_path", "clip.mp4"}});
  // Triggers stand in for statements that SQLite rejects.
  run_script(db(),
             "CREATE TRIGGER refuse_key BEFORE INSERT ON media_file_metadata WHEN NEW.metadata_key = 'boom' "
             "BEGIN SELECT RAISE(ABORT, 'refused key'); END;");
  const MediaFileMetadata failing = {{"a", "1"}, {"boom", "2"}, {"z", "3"}};

  // Without a transaction of the caller.
  const auto before = database_snapshot(db());
  auto alone = replace_media_file_metadata(db(), id, failing, kLaterTime);
  ASSERT_FALSE(alone);
  EXPECT_EQ(alone.error().message, "Failed to insert media metadata row boom: refused key");
  EXPECT_EQ(database_snapshot(db()), before);

  // Inside the caller's transaction: the replacement is undone, the caller's own work stays.
  {
    auto transaction = db().begin(base::TransactionKind::immediate);
    ASSERT_TRUE(transaction) << transaction.error().message;
    const std::int64_t added = upsert_or_fail(sample_file("/w/one/added.mp4"));
    auto inside = replace_media_file_metadata(db(), id, failing, kLaterTime);
    ASSERT_FALSE(inside);
    EXPECT_EQ(inside.error().message, "Failed to insert media metadata row boom: refused key");
    replace_or_fail(added, {{"relative_path", "added.mp4"}});
    ASSERT_TRUE(transaction->commit());
    EXPECT_EQ(metadata_of(added), std::vector<std::string>{"relative_path|'added.mp4'|text|1700000000|1700000000"});
  }
  EXPECT_EQ(metadata_of(id), (std::vector<std::string>{"index_status|'completed'|text|1700000000|1700000000",
                                                       "relative_path|'clip.mp4'|text|1700000000|1700000000"}));

  // A successful replacement inside a transaction that the caller rolls back is undone with it.
  {
    auto transaction = db().begin(base::TransactionKind::immediate);
    ASSERT_TRUE(transaction) << transaction.error().message;
    replace_or_fail(id, {{"other", "x"}}, kLaterTime);
    ASSERT_TRUE(transaction->rollback());
  }
  EXPECT_EQ(metadata_of(id).size(), 2u);

  run_script(db(), "CREATE TRIGGER refuse_delete BEFORE DELETE ON media_file_metadata BEGIN "
                   "SELECT RAISE(ABORT, 'refused delete'); END;");
  const auto before_clear = database_snapshot(db());
  auto clear = replace_media_file_metadata(db(), id, {{"a", "1"}}, kLaterTime);
  ASSERT_FALSE(clear);
  EXPECT_EQ(clear.error().message, "Failed to clear media metadata rows: refused delete");
  EXPECT_EQ(database_snapshot(db()), before_clear);
}

TEST_F(MediaFileStore, PathLookupComparesStoredPathsExactly) {
  const std::int64_t id = upsert_or_fail(sample_file("/w/one/Clips/a.mp4"));
  upsert_or_fail(sample_file("C:\\w\\one\\b.mp4"));
  struct Case {
    const char* path;
    std::optional<std::int64_t> expected;
  };
  const std::vector<Case> cases = {
      {"/w/one/Clips/a.mp4", id},   {"/w/one/clips/a.mp4", std::nullopt}, {"/W/ONE/CLIPS/A.MP4", std::nullopt},
      {"\\w\\one\\Clips\\a.mp4", std::nullopt}, {"/w/one/Clips/a.mp4/", std::nullopt},
      {"C:/w/one/b.mp4", std::nullopt}, {"/w/one/unknown.mp4", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto found = find_media_file_id_by_path(db(), c.path);
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(*found, c.expected);
    auto same = find_media_file_id(db(), c.path);
    ASSERT_TRUE(same) << same.error().message;
    EXPECT_EQ(*same, c.expected);
  }
  auto windows = find_media_file_id_by_path(db(), "C:\\w\\one\\b.mp4");
  ASSERT_TRUE(windows && windows->has_value());

  run_script(db(), "DROP TABLE media_files;");
  auto failed = find_media_file_id_by_path(db(), "/w/one/Clips/a.mp4");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Failed to look up media file record: no such table: media_files");
}

TEST_F(MediaFileStore, SummaryUpdatesReportWhetherARowChanged) {
  const std::int64_t id = upsert_or_fail(sample_file());
  const std::int64_t before_update = base::unix_timestamp_secs();
  auto updated = update_media_summary(db(), "A talk about rivers.", id);
  ASSERT_TRUE(updated) << updated.error().message;
  EXPECT_TRUE(*updated);
  EXPECT_EQ(query_strings(db(), "SELECT summary FROM media_files"), std::vector<std::string>{"A talk about rivers."});
  EXPECT_GE(query_int(db(), "SELECT updated_at FROM media_files"), before_update);
  EXPECT_EQ(query_int(db(), "SELECT created_at FROM media_files"), kFirstTime);

  const auto before = database_snapshot(db());
  auto missing = update_media_summary(db(), "nobody", id + 1);
  ASSERT_TRUE(missing) << missing.error().message;
  EXPECT_FALSE(*missing);
  EXPECT_EQ(database_snapshot(db()), before);

  run_script(db(), "CREATE TRIGGER refuse_update BEFORE UPDATE ON media_files BEGIN "
                   "SELECT RAISE(ABORT, 'refused update'); END;");
  auto failed = update_media_summary(db(), "x", id);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Failed to update media summary: refused update");
}

// Media files of workspace 1 (and one of workspace 2) with the metadata an indexer leaves behind.
constexpr std::string_view kIndexedFixtureSql =
    "INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type, duration_ms) VALUES "
    "  (1, 1, '/w/one/clips/a.mp4', 'a.mp4', 'video', 5000),"
    "  (2, 1, '/w/one/b.mp4', 'b.mp4', 'video', NULL),"
    "  (3, 1, '/w/one/c.mp3', 'c.mp3', 'audio', NULL),"
    "  (4, 1, '/w/one/d.mp4', 'd.mp4', 'video', 7),"
    "  (5, 1, '/w/one/no-path.mp4', 'no-path.mp4', 'video', NULL),"
    "  (6, 1, '/w/one/clips\\a.mp4', 'a.mp4', 'video', NULL),"
    "  (7, 2, '/w/two/e.mp4', 'e.mp4', 'video', NULL),"
    "  (8, 1, '/w/one/f.mp4', 'f.mp4', 'video', 4200000000000),"
    "  (20, 1, '/w/one/dup-later.mp4', 'dup.mp4', 'video', NULL),"
    "  (10, 1, '/w/one/dup.mp4', 'dup.mp4', 'video', NULL),"
    "  (11, 1, '/w/one/Z.mp4', 'Z.mp4', 'video', NULL),"
    "  (12, 1, '/w/one/empty.mp4', 'empty.mp4', 'video', NULL);"
    "INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value) VALUES "
    "  (1, 'relative_path', 'clips/a.mp4'), (1, 'derived_audio_path', '/w/one/.veltra/a.wav'),"
    "  (1, 'width', '1920'), (1, 'note', NULL),"
    "  (2, 'relative_path', 'b.mp4'), (2, 'index_status', 'failed'),"
    "  (3, 'relative_path', 'c.mp3'), (3, 'index_status', 'lightweight_completed'),"
    "  (3, 'derived_audio_path', NULL),"
    "  (4, 'relative_path', 'd.mp4'), (4, 'index_status', NULL),"
    "  (5, 'index_status', 'completed'),"
    "  (6, 'relative_path', 'clips\\a.mp4'),"
    "  (7, 'relative_path', 'e.mp4'),"
    "  (8, 'relative_path', 'f.mp4'), (8, 'index_status', 'completed'),"
    "  (20, 'relative_path', 'dup.mp4'), (10, 'relative_path', 'dup.mp4'),"
    "  (11, 'relative_path', 'Z.mp4'), (11, 'index_status', 'indexing'),"
    "  (12, 'relative_path', '');";

TEST_F(MediaFileStore, IndexedAssetsAreFoundByExactRelativePathInTheirWorkspace) {
  run_script(db(), kIndexedFixtureSql);
  struct Case {
    const char* name;
    std::int64_t workspace;
    std::string relative_path;
    std::optional<std::int64_t> expected;
  };
  const std::vector<Case> cases = {
      {"no index_status entry", 1, "clips/a.mp4", 1},
      {"failed status", 1, "b.mp4", std::nullopt},
      {"lightweight_completed", 1, "c.mp3", 3},
      {"NULL status", 1, "d.mp4", 4},
      {"completed", 1, "f.mp4", 8},
      {"other status", 1, "Z.mp4", std::nullopt},
      {"backslashes find only backslashes", 1, "clips\\a.mp4", 6},
      {"letter case counts", 1, "CLIPS/A.MP4", std::nullopt},
      {"other workspace's file", 1, "e.mp4", std::nullopt},
      {"in its own workspace", 2, "e.mp4", 7},
      {"unknown workspace", 3, "clips/a.mp4", std::nullopt},
      {"two candidates: the lower id", 1, "dup.mp4", 10},
      {"unknown path", 1, "nothing.mp4", std::nullopt},
      {"a leading slash is another path", 1, "/clips/a.mp4", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto asset = load_indexed_media_asset(path_, c.workspace, c.relative_path);
    ASSERT_TRUE(asset) << asset.error().message;
    ASSERT_EQ(asset->has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ((*asset)->media_file_id, *c.expected);
      EXPECT_EQ((*asset)->relative_path, c.relative_path);
    }
  }
}

TEST_F(MediaFileStore, IndexedAssetsCarryEveryMetadataEntry) {
  run_script(db(), kIndexedFixtureSql);
  struct Case {
    const char* name;
    std::string relative_path;
    IndexedMediaAssetRecord expected;
  };
  const std::vector<Case> cases = {
      {"full record, NULL value as empty text",
       "clips/a.mp4",
       {.media_file_id = 1,
        .relative_path = "clips/a.mp4",
        .media_type = "video",
        .duration_ms = 5000,
        .derived_audio_path = "/w/one/.veltra/a.wav",
        .metadata = {{"derived_audio_path", "/w/one/.veltra/a.wav"},
                     {"note", ""},
                     {"relative_path", "clips/a.mp4"},
                     {"width", "1920"}}}},
      {"NULL derived audio path is absent but listed",
       "c.mp3",
       {.media_file_id = 3,
        .relative_path = "c.mp3",
        .media_type = "audio",
        .duration_ms = std::nullopt,
        .derived_audio_path = std::nullopt,
        .metadata = {{"derived_audio_path", ""}, {"index_status", "lightweight_completed"}, {"relative_path", "c.mp3"}}}},
      {"64-bit duration",
       "f.mp4",
       {.media_file_id = 8,
        .relative_path = "f.mp4",
        .media_type = "video",
        .duration_ms = 4'200'000'000'000,
        .derived_audio_path = std::nullopt,
        .metadata = {{"index_status", "completed"}, {"relative_path", "f.mp4"}}}},
      {"the empty path finds the file without relative_path first",
       "",
       {.media_file_id = 5,
        .relative_path = "",
        .media_type = "video",
        .duration_ms = std::nullopt,
        .derived_audio_path = std::nullopt,
        .metadata = {{"index_status", "completed"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto asset = load_indexed_media_asset(path_, 1, c.relative_path);
    ASSERT_TRUE(asset) << asset.error().message;
    ASSERT_TRUE(asset->has_value());
    EXPECT_EQ(**asset, c.expected);
  }
}

TEST_F(MediaFileStore, LoadingFromAMissingDatabaseCreatesItAndFindsNothing) {
  const std::filesystem::path fresh = temp_ / "new-workspace" / ".veltra" / "db.sqlite";
  auto asset = load_indexed_media_asset(fresh, 1, "a.mp4");
  ASSERT_TRUE(asset) << asset.error().message;
  EXPECT_FALSE(asset->has_value());
  auto opened = base::testing::open_or_die(fresh, {});
  EXPECT_EQ(query_int(opened, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('media_files', 'media_file_metadata')"),
            2);
}

TEST_F(MediaFileStore, LoadingFailuresNameTheStatement) {
  run_script(db(), kIndexedFixtureSql);
  // A key that is not text fails the metadata read after the file itself was found.
  run_script(db(), "INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value) VALUES (1, x'00', 'v');");
  auto metadata = load_indexed_media_asset(path_, 1, "clips/a.mp4");
  ASSERT_FALSE(metadata);
  EXPECT_TRUE(metadata.error().message.starts_with("Failed to load indexed media metadata: "))
      << metadata.error().message;
  EXPECT_NE(metadata.error().message.find("expected TEXT"), std::string::npos) << metadata.error().message;

  run_script(db(), "DROP TABLE media_file_metadata;");
  auto asset = load_indexed_media_asset(path_, 1, "clips/a.mp4");
  ASSERT_FALSE(asset);
  EXPECT_EQ(asset.error().message, "Failed to load indexed media asset: no such table: media_file_metadata");
}

TEST_F(MediaFileStore, IndexedRelativePathsAreListedOnceInByteOrder) {
  run_script(db(), kIndexedFixtureSql);
  struct Case {
    std::int64_t workspace;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {1, {"", "c.mp3", "clips/a.mp4", "clips\\a.mp4", "d.mp4", "dup.mp4", "f.mp4"}},
      {2, {"e.mp4"}},
      {3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.workspace);
    auto paths = list_indexed_media_relative_paths(db(), c.workspace);
    ASSERT_TRUE(paths) << paths.error().message;
    EXPECT_EQ(*paths, c.expected);
  }
  // Byte order puts capitals first: an indexed "Z.mp4" comes before every lower-case path.
  run_script(db(), "UPDATE media_file_metadata SET metadata_value = 'completed' WHERE media_file_id = 11 AND "
                   "metadata_key = 'index_status';");
  auto with_capital = list_indexed_media_relative_paths(db(), 1);
  ASSERT_TRUE(with_capital) << with_capital.error().message;
  ASSERT_FALSE(with_capital->empty());
  EXPECT_EQ(with_capital->at(1), "Z.mp4");

  run_script(db(), "DROP TABLE media_file_metadata;");
  auto failed = list_indexed_media_relative_paths(db(), 1);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Failed to load indexed media relative paths: no such table: media_file_metadata");
}

TEST_F(MediaFileStore, OpeningPreparesTheFile) {
  const std::filesystem::path fresh = temp_ / "other" / "db.sqlite";
  auto opened = open_media_files_database(fresh);
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ(query_int(*opened, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'media_files'"), 1);
  auto id = upsert_media_file(*opened, sample_file());
  EXPECT_FALSE(id);  // the fresh file has no workspace row yet
}

}  // namespace
}  // namespace veltra::models
