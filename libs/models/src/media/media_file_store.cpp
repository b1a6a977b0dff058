// Media file rows of a workspace database (see the header for the invariants).
#include "veltra/models/media/media_file_store.hpp"

#include <cstdlib>
#include <tuple>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/text/text_patterns.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kUpsertMediaFileSql =
    "INSERT INTO media_files (project_space_id, file_path, file_name, file_extension, media_type, mime_type, "
    "file_size_bytes, duration_ms, import_source, imported_at, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10, ?10) "
    "ON CONFLICT(file_path) DO UPDATE SET project_space_id = excluded.project_space_id, "
    "file_name = excluded.file_name, file_extension = excluded.file_extension, media_type = excluded.media_type, "
    "mime_type = excluded.mime_type, file_size_bytes = excluded.file_size_bytes, "
    "duration_ms = excluded.duration_ms, import_source = excluded.import_source, updated_at = excluded.updated_at "
    "RETURNING id";

constexpr std::string_view kDeleteMetadataSql = "DELETE FROM media_file_metadata WHERE media_file_id = ?";

constexpr std::string_view kInsertMetadataSql =
    "INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value, value_type, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5)";

// A metadata replacement runs under this savepoint: nested in the caller's transaction when there is
// one, as a transaction of its own otherwise.
constexpr std::string_view kSavepointSql = "SAVEPOINT replace_media_file_metadata";
constexpr std::string_view kRollbackToSavepointSql = "ROLLBACK TO SAVEPOINT replace_media_file_metadata";
constexpr std::string_view kReleaseSavepointSql = "RELEASE SAVEPOINT replace_media_file_metadata";

constexpr std::string_view kFindByPathSql = "SELECT id FROM media_files WHERE file_path = ?";

constexpr std::string_view kUpdateSummarySql =
    "UPDATE media_files SET summary = ?, updated_at = unixepoch() WHERE id = ?";

// The rule of an indexed file, for a statement whose current row is a `media_files` row.
#define VELTRA_MEDIA_FILE_IS_INDEXED                                                                    \
  "COALESCE((SELECT index_status.metadata_value FROM media_file_metadata AS index_status "              \
  "WHERE index_status.media_file_id = media_files.id AND index_status.metadata_key = 'index_status'), " \
  "'completed') IN ('completed', 'lightweight_completed')"

// Parameters: the relative path (standing in for a missing entry), the workspace id, the relative path.
constexpr std::string_view kIndexedAssetSql =
    "SELECT media_files.id, COALESCE(relative_path.metadata_value, ?) AS relative_path, media_files.media_type, "
    "media_files.duration_ms, derived_audio.metadata_value AS derived_audio_path "
    "FROM media_files "
    "LEFT JOIN media_file_metadata AS relative_path ON relative_path.media_file_id = media_files.id "
    "AND relative_path.metadata_key = 'relative_path' "
    "LEFT JOIN media_file_metadata AS derived_audio ON derived_audio.media_file_id = media_files.id "
    "AND derived_audio.metadata_key = 'derived_audio_path' "
    "WHERE media_files.project_space_id = ? AND COALESCE(relative_path.metadata_value, '') = ? "
    "AND " VELTRA_MEDIA_FILE_IS_INDEXED " ORDER BY media_files.id LIMIT 1";

constexpr std::string_view kAssetMetadataSql =
    "SELECT metadata_key, COALESCE(metadata_value, '') FROM media_file_metadata WHERE media_file_id = ? "
    "ORDER BY metadata_key";

constexpr std::string_view kIndexedRelativePathsSql =
    "SELECT DISTINCT relative_path.metadata_value FROM media_file_metadata AS relative_path "
    "JOIN media_files ON media_files.id = relative_path.media_file_id "
    "WHERE relative_path.metadata_key = 'relative_path' AND media_files.project_space_id = ? "
    "AND " VELTRA_MEDIA_FILE_IS_INDEXED " ORDER BY relative_path.metadata_value";

#undef VELTRA_MEDIA_FILE_IS_INDEXED

constexpr std::string_view kReplaceFailed = "Failed to replace media metadata rows: ";
constexpr std::string_view kAssetFailed = "Failed to load indexed media asset: ";
constexpr std::string_view kAssetMetadataFailed = "Failed to load indexed media metadata: ";

// The decimal floating-point literal of `media_metadata_value_type`. Letters are spelt out as classes
// and digits as [0-9] because the pattern is compiled with Unicode case folding and digit classes.
constexpr std::string_view kDecimalNumberPattern =
    "^[+-]?(?:[iI][nN][fF](?:[iI][nN][iI][tT][yY])?|[nN][aA][nN]|"
    "(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)$";

const base::TextPattern& decimal_number_pattern() {
  // The text is fixed: a pattern that does not compile is a build fault, and stops the process.
  static const base::TextPattern pattern = [] {
    auto compiled = base::TextPattern::compile(kDecimalNumberPattern);
    if (!compiled) std::abort();
    return std::move(*compiled);
  }();
  return pattern;
}

// Rolls the replacement back to where it started unless `release` succeeded. When SQLite has already
// ended the whole transaction after an error, the savepoint is gone and the statements here fail
// harmlessly.
class MetadataSavepoint {
 public:
  static base::Result<MetadataSavepoint> open(base::Connection& connection) {
    if (auto opened = connection.execute(kSavepointSql); !opened) return std::unexpected(opened.error());
    return MetadataSavepoint(connection);
  }
  MetadataSavepoint(MetadataSavepoint&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}
  MetadataSavepoint& operator=(MetadataSavepoint&&) = delete;
  MetadataSavepoint(const MetadataSavepoint&) = delete;
  MetadataSavepoint& operator=(const MetadataSavepoint&) = delete;
  ~MetadataSavepoint() {
    if (connection_ == nullptr) return;
    (void)connection_->execute(kRollbackToSavepointSql);
    (void)connection_->execute(kReleaseSavepointSql);
  }

  // Keeps the replacement (commits it when the savepoint is the outermost transaction).
  base::Result<void> release() {
    auto released = connection_->execute(kReleaseSavepointSql);
    if (released) connection_ = nullptr;
    return released;
  }

 private:
  explicit MetadataSavepoint(base::Connection& connection) : connection_(&connection) {}
  base::Connection* connection_;
};

// The rows of the metadata statement for `media_file_id`, as an ordered map.
base::Result<MediaFileMetadata> read_asset_metadata(base::Connection& connection, std::int64_t media_file_id) {
  auto statement = connection.prepare(kAssetMetadataSql);
  if (!statement) return std::unexpected(statement.error());
  MediaFileMetadata metadata;
  auto read = statement->bind_all(media_file_id).for_each([&metadata](const base::Row& row) -> base::Result<void> {
    auto columns = row.columns<std::string, std::string>();
    if (!columns) return std::unexpected(columns.error());
    auto& [key, value] = *columns;
    metadata.insert_or_assign(std::move(key), std::move(value));
    return {};
  });
  if (!read) return std::unexpected(read.error());
  return metadata;
}

}  // namespace

base::Result<base::Connection> open_media_files_database(const std::filesystem::path& path) {
  if (auto prepared = base::prepare_database(path, base::MAIN_SCHEMA_SQL); !prepared) {
    return std::unexpected(prepared.error());
  }
  auto connection = base::Connection::open(path, {.create_if_missing = true});
  if (!connection) return base::fail_with("Failed to open media database: ", connection.error());
  return std::move(*connection);
}

base::Result<std::int64_t> upsert_media_file(base::Connection& connection, const MediaFileUpsert& file) {
  constexpr std::string_view prefix = "Failed to upsert media file record: ";
  auto statement = connection.prepare(kUpsertMediaFileSql);
  if (!statement) return base::fail_with(prefix, statement.error());
  auto id = statement
                ->bind_all(file.project_space_id, file.file_path, file.file_name, file.file_extension,
                           file.media_type, file.mime_type, file.file_size_bytes, file.duration_ms,
                           file.import_source, file.timestamp)
                .fetch_one([](const base::Row& row) { return row.get<std::int64_t>(0); });
  if (!id) return base::fail_with(prefix, id.error());
  return *id;
}

std::string_view media_metadata_value_type(std::string_view value) {
  return decimal_number_pattern().is_match(value) ? "number" : "text";
}

base::Result<void> replace_media_file_metadata(base::Connection& connection, std::int64_t media_file_id,
                                               const MediaFileMetadata& metadata, std::int64_t timestamp) {
  auto savepoint = MetadataSavepoint::open(connection);
  if (!savepoint) return base::fail_with(kReplaceFailed, savepoint.error());

  if (auto cleared = connection.execute(kDeleteMetadataSql, media_file_id); !cleared) {
    return base::fail_with("Failed to clear media metadata rows: ", cleared.error());
  }
  auto insert_failed = [](std::string_view key, const base::Error& error) {
    return base::fail(fmt::format("Failed to insert media metadata row {}: {}", key, error.message));
  };
  if (!metadata.empty()) {
    auto insert = connection.prepare(kInsertMetadataSql);
    if (!insert) return insert_failed(metadata.begin()->first, insert.error());
    for (const auto& [key, value] : metadata) {
      auto inserted = insert->bind_all(media_file_id, key, value, media_metadata_value_type(value), timestamp).run();
      if (!inserted) return insert_failed(key, inserted.error());
    }
  }

  if (auto released = savepoint->release(); !released) return base::fail_with(kReplaceFailed, released.error());
  return {};
}

base::Result<std::optional<std::int64_t>> find_media_file_id_by_path(base::Connection& connection,
                                                                     std::string_view file_path) {
  constexpr std::string_view prefix = "Failed to look up media file record: ";
  auto statement = connection.prepare(kFindByPathSql);
  if (!statement) return base::fail_with(prefix, statement.error());
  auto id = statement->bind_all(file_path).fetch_optional([](const base::Row& row) { return row.get<std::int64_t>(0); });
  if (!id) return base::fail_with(prefix, id.error());
  return *id;
}

base::Result<bool> update_media_summary(base::Connection& connection, std::string_view summary,
                                        std::int64_t media_file_id) {
  if (auto updated = connection.execute(kUpdateSummarySql, summary, media_file_id); !updated) {
    return base::fail_with("Failed to update media summary: ", updated.error());
  }
  return connection.changes() > 0;
}

base::Result<std::optional<IndexedMediaAssetRecord>> load_indexed_media_asset(
    const std::filesystem::path& database_path, std::int64_t workspace_id, std::string_view relative_path) {
  auto connection = open_media_files_database(database_path);
  if (!connection) return std::unexpected(connection.error());

  // One snapshot for both statements, so the record's own fields agree with its metadata map.
  auto snapshot = connection->begin(base::TransactionKind::deferred);
  if (!snapshot) return base::fail_with(kAssetFailed, snapshot.error());

  auto statement = connection->prepare(kIndexedAssetSql);
  if (!statement) return base::fail_with(kAssetFailed, statement.error());
  auto asset = statement->bind_all(relative_path, workspace_id, relative_path)
                   .fetch_optional([](const base::Row& row) -> base::Result<IndexedMediaAssetRecord> {
                     auto columns = row.columns<std::int64_t, std::string, std::string, std::optional<std::int64_t>,
                                                std::optional<std::string>>();
                     if (!columns) return std::unexpected(columns.error());
                     auto& [id, path, media_type, duration_ms, derived_audio_path] = *columns;
                     return IndexedMediaAssetRecord{.media_file_id = id,
                                                    .relative_path = std::move(path),
                                                    .media_type = std::move(media_type),
                                                    .duration_ms = duration_ms,
                                                    .derived_audio_path = std::move(derived_audio_path),
                                                    .metadata = {}};
                   });
  if (!asset) return base::fail_with(kAssetFailed, asset.error());
  if (!*asset) return std::optional<IndexedMediaAssetRecord>{};

  auto metadata = read_asset_metadata(*connection, (*asset)->media_file_id);
  if (!metadata) return base::fail_with(kAssetMetadataFailed, metadata.error());
  (*asset)->metadata = std::move(*metadata);
  return std::move(*asset);
}

base::Result<std::vector<std::string>> list_indexed_media_relative_paths(base::Connection& connection,
                                                                         std::int64_t workspace_id) {
  constexpr std::string_view prefix = "Failed to load indexed media relative paths: ";
  auto statement = connection.prepare(kIndexedRelativePathsSql);
  if (!statement) return base::fail_with(prefix, statement.error());
  auto paths = statement->bind_all(workspace_id).fetch_all([](const base::Row& row) { return row.get<std::string>(0); });
  if (!paths) return base::fail_with(prefix, paths.error());
  return std::move(*paths);
}

}  // namespace veltra::models
