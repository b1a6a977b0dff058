// Shots, keyframes and keyframe vectors of a workspace's vector database (see the header for the
// invariants).
#include "veltra/models/shots/video_shot_store.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include <fmt/core.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/models/workspaces/shot_rows.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kInvalidVideoId = "video_id must be greater than zero";

// ---- replacement --------------------------------------------------------------------------------

constexpr std::string_view kSelectFacePersonsSql = "SELECT DISTINCT person_id FROM face_occurrences WHERE video_id = ?";

constexpr std::string_view kDeleteFaceEmbeddingsSql =
    "DELETE FROM face_embeddings WHERE occurrence_id IN (SELECT id FROM face_occurrences WHERE video_id = ?)";

constexpr std::string_view kDeleteFaceClustersSql = "DELETE FROM face_clusters WHERE video_id = ?";

constexpr std::string_view kDeleteKeyframeEmbeddingsSql =
    "DELETE FROM keyframe_embeddings WHERE rowid IN (SELECT id FROM keyframes WHERE video_id = ? AND shot_id IN "
    "(SELECT id FROM shots WHERE video_id = ? AND segment_source <> 'chapter'))";

constexpr std::string_view kDeleteKeyframeGemmaEmbeddingsSql =
    "DELETE FROM keyframe_embeddings_gemma WHERE rowid IN (SELECT id FROM keyframes WHERE video_id = ? AND shot_id "
    "IN (SELECT id FROM shots WHERE video_id = ? AND segment_source <> 'chapter'))";

constexpr std::string_view kDeleteKeyframesSql =
    "DELETE FROM keyframes WHERE video_id = ? AND shot_id IN "
    "(SELECT id FROM shots WHERE video_id = ? AND segment_source <> 'chapter')";

constexpr std::string_view kDeleteShotsSql = "DELETE FROM shots WHERE video_id = ? AND segment_source <> 'chapter'";

constexpr std::string_view kInsertShotSql =
    "INSERT INTO shots (video_id, shot_index, start_pts, end_pts, start_ms, end_ms, segment_source, asr_text) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, NULL) RETURNING id";

constexpr std::string_view kInsertKeyframeSql =
    "INSERT INTO keyframes (video_id, shot_id, sample_position, pts, timestamp_ms, thumbnail_path) "
    "VALUES (?, ?, ?, ?, ?, ?) RETURNING id";

constexpr std::string_view kInsertKeyframeEmbeddingSql =
    "INSERT INTO keyframe_embeddings (rowid, embedding) VALUES (?, ?)";

constexpr std::string_view kInsertKeyframeGemmaEmbeddingSql =
    "INSERT INTO keyframe_embeddings_gemma (rowid, embedding) VALUES (?, ?)";

// ---- updates and reads ---------------------------------------------------------------------------

constexpr std::string_view kUpdateAsrTextSql =
    "UPDATE shots SET asr_text=? WHERE video_id=? AND segment_source='transcript' AND id IN "
    "(SELECT shot_id FROM keyframes WHERE video_id=? AND sample_position=?)";

constexpr std::string_view kListThumbnailsSql =
    "SELECT s.id, s.shot_index, k.thumbnail_path FROM shots s LEFT JOIN keyframes k ON k.shot_id = s.id "
    "WHERE s.video_id = ? ORDER BY s.shot_index, k.timestamp_ms, k.id";

constexpr std::string_view kListMiddleThumbnailsSql =
    "SELECT shot_id, thumbnail_path FROM keyframes WHERE video_id = ? AND sample_position = 'middle' "
    "AND TRIM(COALESCE(thumbnail_path, '')) <> '' ORDER BY shot_id, timestamp_ms, id";

constexpr std::string_view kUpdateUnderstandingSql =
    "UPDATE shots SET summary = ?, scene_primary = ?, primary_action = ?, shot_size = ?, ocr_text = ?, "
    "schema_version = ?, visual_model = ? WHERE id = ? AND video_id = ?";

constexpr std::string_view kSetHighlightedSql = "UPDATE shots SET is_highlighted = ? WHERE id = ? AND video_id = ?";

// The columns of a `VideoShotRecord`, with the preferred thumbnail and the face clusters of the shot.
#define VELTRA_SHOT_RECORD_COLUMNS                                                                               \
  "shots.id, shots.shot_index, shots.start_ms, shots.end_ms, shots.asr_text, shots.is_highlighted, "             \
  "shots.segment_source, shots.summary, shots.scene_primary, shots.primary_subject_type, shots.primary_action, " \
  "shots.primary_emotion, shots.people_count, shots.shot_size, shots.ocr_text, shots.schema_version, "           \
  "shots.visual_model, "                                                                                         \
  "(SELECT k.thumbnail_path FROM keyframes k WHERE k.shot_id = shots.id ORDER BY CASE k.sample_position "        \
  "WHEN 'middle' THEN 0 WHEN 'start' THEN 1 ELSE 2 END, k.timestamp_ms LIMIT 1) AS thumbnail_path, "             \
  "COALESCE((SELECT GROUP_CONCAT(DISTINCT c.cluster_id) FROM face_occurrences o JOIN face_clusters c "           \
  "ON c.occurrence_id = o.id WHERE o.shot_id = shots.id), '') AS face_cluster_ids "

constexpr std::string_view kListShotsSql =
    "SELECT " VELTRA_SHOT_RECORD_COLUMNS "FROM shots WHERE shots.video_id = ? ORDER BY shots.shot_index";

// Written for `keyframe_embeddings`; the 256-float space runs it with that name replaced.
constexpr std::string_view kSearchShotsSql =
    "WITH best AS (SELECT k.shot_id AS shot_id, MIN(vec_distance_cosine(e.embedding, ?1)) AS distance "
    "FROM keyframe_embeddings e JOIN keyframes k ON k.id = e.rowid WHERE k.video_id = ?2 GROUP BY k.shot_id) "
    "SELECT " VELTRA_SHOT_RECORD_COLUMNS
    "FROM best JOIN shots ON shots.id = best.shot_id WHERE shots.video_id = ?2 AND best.distance <= ?3 "
    "ORDER BY best.distance, shots.shot_index LIMIT ?4";

#undef VELTRA_SHOT_RECORD_COLUMNS

// Written for `keyframe_embeddings`, like the shot search; the video ids come as one JSON array.
constexpr std::string_view kSearchKeyframesSql =
    "SELECT k.id, k.video_id, k.timestamp_ms, k.thumbnail_path, COALESCE(s.summary, '') FROM keyframe_embeddings e "
    "JOIN keyframes k ON k.id=e.rowid JOIN shots s ON s.id=k.shot_id WHERE k.video_id IN (SELECT value FROM "
    "json_each(?1)) AND (?2 = 0 OR s.is_highlighted = 1) AND vec_distance_cosine(e.embedding, ?3) <= ?4 "
    "ORDER BY vec_distance_cosine(e.embedding, ?3), k.id LIMIT ?5";

// sqlite-vec keeps 1,024 vectors of a table in one chunk blob (8 MiB for 2,048 floats) and reaches a
// vector by walking that blob's overflow pages; with SQLite's default page cache of 2 MiB every vector
// write, delete or read walks the chain through the file again. bench_shots (1,000 shots, 2,000 vectors,
// ten videos stored) measured a replacement at 1.5 s with the default cache and 0.2 s with 32 MiB; a
// larger cache changed nothing. The cache grows only as pages are read.
constexpr std::int64_t kVectorPageCacheKib = 65536;

// Raises the connection's page cache for the vector statements of one operation and puts the previous
// size back when it ends. The sizes only tune speed: a pragma that fails leaves the cache as it was.
class VectorPageCache {
 public:
  explicit VectorPageCache(base::Connection& connection) : connection_(connection) {
    auto size = connection_.query_value<std::int64_t>("PRAGMA cache_size");
    if (!size) return;
    if (connection_.execute_script(fmt::format("PRAGMA cache_size = -{}", kVectorPageCacheKib))) previous_ = *size;
  }
  ~VectorPageCache() {
    if (previous_) (void)connection_.execute_script(fmt::format("PRAGMA cache_size = {}", *previous_));
  }
  VectorPageCache(const VectorPageCache&) = delete;
  VectorPageCache& operator=(const VectorPageCache&) = delete;

 private:
  base::Connection& connection_;
  std::optional<std::int64_t> previous_;
};

std::unexpected<base::Error> fail_persist(std::string_view detail) {
  return base::fail(persist_video_vectors_error(detail));
}

std::unexpected<base::Error> fail_persist(const base::Error& error) { return fail_persist(error.message); }

bool is_replaceable_source(std::string_view source) {
  return source == "vad" || source == "scene" || source == "forced" || source == "transcript";
}

bool all_finite(std::span<const float> values) {
  return std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value); });
}

bool is_keyframe_dimension(std::size_t size) {
  return size == keyframe_embedding_dimension || size == keyframe_gemma_embedding_dimension;
}

// `sql`, written for `keyframe_embeddings`, for the vector table of a query of `size` floats.
std::string statement_for_space(std::string_view sql, std::size_t size) {
  std::string text(sql);
  if (size == keyframe_gemma_embedding_dimension) {
    constexpr std::string_view wide = "keyframe_embeddings";
    text.replace(text.find(wide), wide.size(), "keyframe_embeddings_gemma");
  }
  return text;
}

bool is_blank(std::string_view text) { return base::trim_white_space(text).empty(); }

base::Result<VideoShotRecord> read_shot_record(const base::Row& row) {
  auto columns =
      row.columns<std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::optional<std::string>, std::int64_t,
                  std::string, std::optional<std::string>, std::optional<std::string>, std::optional<std::string>,
                  std::optional<std::string>, std::optional<std::string>, std::optional<std::int64_t>,
                  std::optional<std::string>, std::optional<std::string>, std::optional<std::string>,
                  std::optional<std::string>, std::optional<std::string>, std::string>();
  if (!columns) return std::unexpected(columns.error());
  auto& [id, shot_index, start_ms, end_ms, asr_text, is_highlighted, segment_source, summary, scene_primary,
         primary_subject_type, primary_action, primary_emotion, people_count, shot_size, ocr_text, schema_version,
         visual_model, thumbnail_path, face_cluster_ids] = *columns;
  VideoShotRecord record;
  record.id = id;
  record.shot_index = listed_shot_index(segment_source, shot_index);
  record.start_ms = start_ms;
  record.end_ms = end_ms;
  record.asr_text = std::move(asr_text);
  record.is_highlighted = is_highlighted != 0;
  record.segment_source = std::move(segment_source);
  record.summary = std::move(summary);
  record.scene_primary = std::move(scene_primary);
  record.primary_subject_type = std::move(primary_subject_type);
  record.primary_action = std::move(primary_action);
  record.primary_emotion = std::move(primary_emotion);
  record.people_count = people_count.value_or(0);
  record.shot_size = std::move(shot_size);
  record.ocr_text = std::move(ocr_text);
  record.schema_version = std::move(schema_version);
  record.visual_model = std::move(visual_model);
  record.thumbnail_path = std::move(thumbnail_path);
  record.face_cluster_ids = parse_face_cluster_ids(face_cluster_ids);
  return record;
}

// Registers the vector extension and prepares `database` with the vector schema, then opens one
// connection on it. Errors: the registration's and preparation's texts unchanged; an open failure as
// `persist_video_vectors_error`.
base::Result<base::Connection> open_vector_database(const std::filesystem::path& database) {
  if (auto registered = base::ensure_sqlite_vec_extension(); !registered) return std::unexpected(registered.error());
  if (auto prepared = base::prepare_database(database, base::VECTOR_SCHEMA_SQL); !prepared) {
    return std::unexpected(prepared.error());
  }
  auto connection = base::Connection::open(database, {.create_if_missing = true});
  if (!connection) return fail_persist(connection.error());
  return connection;
}

// Deletes the video's face vectors and clusters and its non-chapter keyframe vectors, keyframes and
// shots. Errors: SQLite's message.
base::Result<void> delete_replaceable_rows(base::Connection& connection, std::int64_t video_id) {
  if (auto ran = connection.execute(kDeleteFaceEmbeddingsSql, video_id); !ran) return ran;
  if (auto ran = connection.execute(kDeleteFaceClustersSql, video_id); !ran) return ran;
  if (auto ran = connection.execute(kDeleteKeyframeEmbeddingsSql, video_id, video_id); !ran) return ran;
  if (auto ran = connection.execute(kDeleteKeyframeGemmaEmbeddingsSql, video_id, video_id); !ran) return ran;
  if (auto ran = connection.execute(kDeleteKeyframesSql, video_id, video_id); !ran) return ran;
  return connection.execute(kDeleteShotsSql, video_id);
}

// Inserts the shots, then the keyframes with their vectors. Errors: SQLite's message.
base::Result<void> insert_shots_and_keyframes(base::Connection& connection, std::int64_t video_id,
                                              std::span<const VideoShotInput> shots,
                                              std::span<const VideoKeyframeInput> keyframes) {
  std::unordered_map<std::int64_t, std::int64_t> shot_ids;
  shot_ids.reserve(shots.size());
  auto insert_shot = connection.prepare(kInsertShotSql);
  if (!insert_shot) return std::unexpected(insert_shot.error());
  for (const VideoShotInput& shot : shots) {
    auto id = insert_shot
                  ->bind_all(video_id, shot.shot_index, shot.start_pts, shot.end_pts, shot.start_ms, shot.end_ms,
                             shot.segment_source)
                  .fetch_one([](const base::Row& row) { return row.get<std::int64_t>(0); });
    if (!id) return std::unexpected(id.error());
    shot_ids.emplace(shot.shot_index, *id);
  }

  auto insert_keyframe = connection.prepare(kInsertKeyframeSql);
  if (!insert_keyframe) return std::unexpected(insert_keyframe.error());
  auto insert_wide = connection.prepare(kInsertKeyframeEmbeddingSql);
  if (!insert_wide) return std::unexpected(insert_wide.error());
  auto insert_gemma = connection.prepare(kInsertKeyframeGemmaEmbeddingSql);
  if (!insert_gemma) return std::unexpected(insert_gemma.error());
  for (const VideoKeyframeInput& keyframe : keyframes) {
    // Validation guarantees that every keyframe names one of the call's shots.
    const std::int64_t shot_id = shot_ids.at(keyframe.shot_index);
    auto id = insert_keyframe
                  ->bind_all(video_id, shot_id, keyframe.sample_position, keyframe.pts, keyframe.timestamp_ms,
                             keyframe.thumbnail_path)
                  .fetch_one([](const base::Row& row) { return row.get<std::int64_t>(0); });
    if (!id) return std::unexpected(id.error());
    if (keyframe.embedding.empty()) continue;
    base::Statement& insert =
        keyframe.embedding.size() == keyframe_gemma_embedding_dimension ? *insert_gemma : *insert_wide;
    if (auto ran = insert.bind_all(*id, keyframe.embedding).run(); !ran) return ran;
  }
  return {};
}

}  // namespace

std::string persist_video_vectors_error(std::string_view detail) {
  return base::translate_with_args("rust.index.error.persist_video_vectors_failed", std::nullopt, {{"error", detail}});
}

base::Result<void> validate_video_vectors(std::int64_t video_id, std::span<const VideoShotInput> shots,
                                          std::span<const VideoKeyframeInput> keyframes) {
  if (video_id < 1) return fail_persist(kInvalidVideoId);
  std::unordered_map<std::int64_t, std::string_view> sources;
  sources.reserve(shots.size());
  for (const VideoShotInput& shot : shots) {
    const bool valid = shot.shot_index >= 0 && shot.start_pts >= 0 && shot.start_pts < shot.end_pts &&
                       shot.start_ms >= 0 && shot.end_ms >= shot.start_ms &&
                       is_replaceable_source(shot.segment_source) &&
                       sources.emplace(shot.shot_index, shot.segment_source).second;
    if (!valid)
      return fail_persist(fmt::format("invalid or duplicate shot {} for video {}", shot.shot_index, video_id));
  }
  for (const VideoKeyframeInput& keyframe : keyframes) {
    const auto shot = sources.find(keyframe.shot_index);
    const bool embedding_ok = keyframe.embedding.empty()
                                  ? shot != sources.end() && shot->second == "transcript"
                                  : is_keyframe_dimension(keyframe.embedding.size()) && all_finite(keyframe.embedding);
    const bool valid = shot != sources.end() && keyframe.pts >= 0 && keyframe.timestamp_ms >= 0 &&
                       !is_blank(keyframe.thumbnail_path) && embedding_ok;
    if (!valid) {
      return fail_persist(fmt::format("invalid keyframe for shot {} in video {}: embedding dimensions={}",
                                      keyframe.shot_index, video_id, keyframe.embedding.size()));
    }
  }
  return {};
}

base::Result<std::pair<std::uint64_t, std::uint64_t>> replace_video_shots(
    base::Connection& connection, std::int64_t video_id, std::span<const VideoShotInput> shots,
    std::span<const VideoKeyframeInput> keyframes, const PersonEmbeddingRefresh& refresh_person) {
  if (auto valid = validate_video_vectors(video_id, shots, keyframes); !valid) return std::unexpected(valid.error());

  std::vector<std::optional<std::int64_t>> persons;
  {
    const VectorPageCache cache(connection);
    auto transaction = connection.begin(base::TransactionKind::immediate);
    if (!transaction) return fail_persist(transaction.error());

    auto select = connection.prepare(kSelectFacePersonsSql);
    if (!select) return fail_persist(select.error());
    auto read = select->bind_all(video_id).fetch_all(
        [](const base::Row& row) { return row.get<std::optional<std::int64_t>>(0); });
    if (!read) return fail_persist(read.error());
    persons = std::move(*read);

    if (auto deleted = delete_replaceable_rows(connection, video_id); !deleted) return fail_persist(deleted.error());
    if (auto inserted = insert_shots_and_keyframes(connection, video_id, shots, keyframes); !inserted) {
      return fail_persist(inserted.error());
    }
    if (auto committed = transaction->commit(); !committed) return fail_persist(committed.error());
  }

  for (const std::optional<std::int64_t>& person : persons) {
    if (!person) continue;
    if (auto refreshed = refresh_person(connection, *person); !refreshed) return std::unexpected(refreshed.error());
  }
  return std::pair<std::uint64_t, std::uint64_t>{shots.size(), keyframes.size()};
}

base::Result<void> update_shot_asr_text(base::Connection& connection, std::int64_t video_id,
                                        std::span<const ShotAsrTextUpdate> updates) {
  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return fail_persist(transaction.error());
  auto update = connection.prepare(kUpdateAsrTextSql);
  if (!update) return fail_persist(update.error());
  for (const ShotAsrTextUpdate& item : updates) {
    const std::string position = fmt::format("transcript-{}", item.segment_id);
    if (auto ran = update->bind_all(item.text, video_id, video_id, position).run(); !ran)
      return fail_persist(ran.error());
  }
  if (auto committed = transaction->commit(); !committed) return fail_persist(committed.error());
  return {};
}

base::Result<std::vector<ShotThumbnailGroup>> list_video_shot_thumbnails(base::Connection& connection,
                                                                         std::int64_t video_id) {
  if (video_id < 1) return fail_persist(kInvalidVideoId);
  auto select = connection.prepare(kListThumbnailsSql);
  if (!select) return fail_persist(select.error());
  std::vector<ShotThumbnailGroup> groups;
  auto visited = select->bind_all(video_id).for_each([&groups](const base::Row& row) -> base::Result<void> {
    auto columns = row.columns<std::int64_t, std::int64_t, std::optional<std::string>>();
    if (!columns) return std::unexpected(columns.error());
    auto& [shot_id, shot_index, thumbnail_path] = *columns;
    if (groups.empty() || groups.back().shot_id != shot_id) groups.push_back({shot_id, shot_index, {}});
    if (thumbnail_path && !is_blank(*thumbnail_path))
      groups.back().thumbnail_paths.push_back(std::move(*thumbnail_path));
    return {};
  });
  if (!visited) return fail_persist(visited.error());
  return groups;
}

base::Result<std::vector<ShotMiddleThumbnail>> list_middle_keyframe_thumbnails(base::Connection& connection,
                                                                               std::int64_t video_id) {
  if (video_id < 1) return fail_persist(kInvalidVideoId);
  auto select = connection.prepare(kListMiddleThumbnailsSql);
  if (!select) return fail_persist(select.error());
  auto rows = select->bind_all(video_id).fetch_all([](const base::Row& row) -> base::Result<ShotMiddleThumbnail> {
    auto columns = row.columns<std::int64_t, std::string>();
    if (!columns) return std::unexpected(columns.error());
    auto& [shot_id, thumbnail_path] = *columns;
    return ShotMiddleThumbnail{shot_id, std::move(thumbnail_path)};
  });
  if (!rows) return fail_persist(rows.error());
  return std::move(*rows);
}

base::Result<void> update_shot_understanding(base::Connection& connection, std::int64_t video_id,
                                             const ShotUnderstandingUpdate& update) {
  if (video_id < 1 || update.shot_id < 1) return fail_persist("video_id and shot_id must be greater than zero");
  auto ran = connection.execute(kUpdateUnderstandingSql, update.summary, update.scene_primary, update.primary_action,
                                update.shot_size, update.ocr_text, update.schema_version, update.visual_model,
                                update.shot_id, video_id);
  if (!ran) return fail_persist(ran.error());
  if (connection.changes() != 1) {
    return fail_persist(fmt::format("shot {} does not belong to video {}", update.shot_id, video_id));
  }
  return {};
}

base::Result<std::vector<VideoShotRecord>> list_video_shots(const std::filesystem::path& database,
                                                            std::int64_t video_id) {
  if (video_id < 1) return fail_persist(kInvalidVideoId);
  auto connection = open_vector_database(database);
  if (!connection) return std::unexpected(connection.error());
  auto select = connection->prepare(kListShotsSql);
  if (!select) return fail_persist(select.error());
  auto records = select->bind_all(video_id).fetch_all(read_shot_record);
  if (!records) return fail_persist(records.error());
  return std::move(*records);
}

base::Result<std::int64_t> set_shots_highlighted(const std::filesystem::path& database, std::int64_t video_id,
                                                 std::span<const std::int64_t> shot_ids, bool highlighted) {
  if (video_id < 1) return base::fail(base::translate("rust.video_shots.error.invalid_video_id"));
  const std::set<std::int64_t> ids(shot_ids.begin(), shot_ids.end());
  if (!ids.empty() && *ids.begin() < 1) return base::fail(base::translate("rust.video_shots.error.invalid_shot_id"));
  if (ids.empty()) return 0;

  auto connection = open_vector_database(database);
  if (!connection) return std::unexpected(connection.error());
  auto transaction = connection->begin(base::TransactionKind::deferred);
  if (!transaction) return fail_persist(transaction.error());
  auto update = connection->prepare(kSetHighlightedSql);
  if (!update) return fail_persist(update.error());
  for (const std::int64_t id : ids) {
    if (auto ran = update->bind_all(highlighted, id, video_id).run(); !ran) return fail_persist(ran.error());
    if (connection->changes() != 1) {
      const std::string shot = std::to_string(id);
      const std::string video = std::to_string(video_id);
      return base::fail(base::translate_with_args("rust.video_shots.error.shot_not_in_video", std::nullopt,
                                                  {{"shot_id", shot}, {"video_id", video}}));
    }
  }
  if (auto committed = transaction->commit(); !committed) return fail_persist(committed.error());
  return static_cast<std::int64_t>(ids.size());
}

base::Result<std::vector<VideoShotRecord>> search_video_shots(const std::filesystem::path& database,
                                                              std::span<const float> query, std::int64_t video_id,
                                                              std::uint32_t limit, float max_distance) {
  if (video_id < 1) return fail_persist(kInvalidVideoId);
  if (!is_keyframe_dimension(query.size()) || !all_finite(query)) {
    return fail_persist(fmt::format("invalid query embedding dimensions={}", query.size()));
  }
  if (limit == 0) return fail_persist("search limit must be greater than zero");
  if (!std::isfinite(max_distance) || max_distance < 0.0f || max_distance > 2.0f) {
    return fail_persist("maximum cosine distance must be between zero and two");
  }

  auto connection = open_vector_database(database);
  if (!connection) return std::unexpected(connection.error());
  const VectorPageCache cache(*connection);
  auto select = connection->prepare(statement_for_space(kSearchShotsSql, query.size()));
  if (!select) return fail_persist(select.error());
  auto records =
      select->bind_all(query, video_id, static_cast<double>(max_distance), limit).fetch_all(read_shot_record);
  if (!records) return fail_persist(records.error());
  return std::move(*records);
}

base::Result<std::vector<KeyframeSearchHit>> search_keyframes_by_vector(const std::filesystem::path& database,
                                                                        std::span<const std::int64_t> video_ids,
                                                                        bool only_highlighted,
                                                                        std::span<const float> query,
                                                                        std::uint32_t limit) {
  if (!is_keyframe_dimension(query.size()) || !all_finite(query) || limit == 0) {
    return fail_persist("invalid visual search request");
  }
  auto connection = open_vector_database(database);
  if (!connection) return std::unexpected(connection.error());
  const VectorPageCache cache(*connection);
  auto select = connection->prepare(statement_for_space(kSearchKeyframesSql, query.size()));
  if (!select) return fail_persist(select.error());
  const std::string ids = base::write_json(std::vector<std::int64_t>(video_ids.begin(), video_ids.end()));
  auto hits = select->bind_all(ids, only_highlighted, query, keyframe_search_max_distance, limit)
                  .fetch_all([](const base::Row& row) -> base::Result<KeyframeSearchHit> {
                    auto columns = row.columns<std::int64_t, std::int64_t, std::int64_t, std::string, std::string>();
                    if (!columns) return std::unexpected(columns.error());
                    auto& [id, video_id, timestamp_ms, thumbnail_path, summary] = *columns;
                    return KeyframeSearchHit{id, video_id, timestamp_ms, std::move(thumbnail_path), std::move(summary)};
                  });
  if (!hits) return fail_persist(hits.error());
  return std::move(*hits);
}

}  // namespace veltra::models
