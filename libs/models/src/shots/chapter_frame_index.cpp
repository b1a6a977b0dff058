// The chapter frame index of a vector database (see the header for the invariants).
#include "veltra/models/shots/chapter_frame_index.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "veltra/models/shots/video_shot_store.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kInvalidIndex = "CHAPTER_FRAME_INDEX_INVALID";

// First the vectors, while the links that find them still exist; then the shots, whose keyframes and
// links go by cascade.
constexpr std::string_view kDeleteVectorsSql =
    "DELETE FROM keyframe_embeddings_gemma WHERE rowid IN (SELECT k.id FROM keyframes k JOIN chapter_frame_links l "
    "ON l.shot_id=k.shot_id WHERE l.media_file_id=?)";

constexpr std::string_view kDeleteShotsSql =
    "DELETE FROM shots WHERE id IN (SELECT shot_id FROM chapter_frame_links WHERE media_file_id=?)";

constexpr std::string_view kInsertShotSql =
    "INSERT INTO shots(video_id,shot_index,start_pts,end_pts,start_ms,end_ms,segment_source,summary,visual_model) "
    "VALUES(?,?,?,?,?,?,'chapter',?,'embeddinggemma-2') RETURNING id";

constexpr std::string_view kInsertKeyframeSql =
    "INSERT INTO keyframes(video_id,shot_id,sample_position,pts,timestamp_ms,thumbnail_path) "
    "VALUES(?,?,'chapter',?,?,?) RETURNING id";

constexpr std::string_view kInsertVectorSql = "INSERT INTO keyframe_embeddings_gemma(rowid,embedding) VALUES(?,?)";

constexpr std::string_view kInsertLinkSql =
    "INSERT INTO chapter_frame_links(shot_id,media_file_id,paragraph_id,chapter_id,content_frame_id) "
    "VALUES(?,?,?,?,?)";

bool is_valid_vector(const std::vector<float>& vector) {
  return vector.size() == keyframe_gemma_embedding_dimension &&
         std::all_of(vector.begin(), vector.end(), [](float value) { return std::isfinite(value); }) &&
         std::any_of(vector.begin(), vector.end(), [](float value) { return value != 0.0f; });
}

bool is_valid_index(std::int64_t media_file_id, std::span<const ChapterFrameRow> rows,
                    std::span<const std::vector<float>> vectors) {
  if (media_file_id < 1 || rows.size() != vectors.size()) return false;
  std::unordered_set<std::int64_t> seen;
  seen.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ChapterFrameRow& row = rows[i];
    if (row.id < 1 || row.paragraph_id < 1 || row.chapter_id < 1) return false;
    if (!seen.insert(row.id).second) return false;
    if (row.image_path.empty()) return false;
    if (row.position_ms < row.start_ms || row.position_ms >= row.end_ms) return false;
    if (!is_valid_vector(vectors[i])) return false;
  }
  return true;
}

base::Result<std::int64_t> insert_returning_id(base::Statement& statement) {
  return statement.fetch_one([](const base::Row& row) { return row.get<std::int64_t>(0); });
}

// Inserts the shot, keyframe, vector and link of one frame. Errors: SQLite's message.
base::Result<void> insert_frame(base::Connection& connection, std::int64_t media_file_id, const ChapterFrameRow& row,
                                const std::vector<float>& vector) {
  // Positions are 32-bit milliseconds, so these products stay far inside 64 bits.
  const std::int64_t position = row.position_ms;
  auto insert_shot = connection.prepare(kInsertShotSql);
  if (!insert_shot) return std::unexpected(insert_shot.error());
  auto shot_id = insert_returning_id(insert_shot->bind_all(
      media_file_id, -row.id, position * 1000, (position + 1) * 1000, position, position + 1, row.description));
  if (!shot_id) return std::unexpected(shot_id.error());

  auto insert_keyframe = connection.prepare(kInsertKeyframeSql);
  if (!insert_keyframe) return std::unexpected(insert_keyframe.error());
  auto keyframe_id = insert_returning_id(
      insert_keyframe->bind_all(media_file_id, *shot_id, position * 1000, position, row.image_path));
  if (!keyframe_id) return std::unexpected(keyframe_id.error());

  if (auto ran = connection.execute(kInsertVectorSql, *keyframe_id, vector); !ran) return ran;
  return connection.execute(kInsertLinkSql, *shot_id, media_file_id, row.paragraph_id, row.chapter_id, row.id);
}

}  // namespace

base::Result<void> replace_chapter_frame_index(base::Connection& connection, std::int64_t media_file_id,
                                               std::span<const ChapterFrameRow> rows,
                                               std::span<const std::vector<float>> vectors) {
  if (!is_valid_index(media_file_id, rows, vectors)) return base::fail_code(kInvalidIndex);

  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return std::unexpected(transaction.error());
  if (auto ran = connection.execute(kDeleteVectorsSql, media_file_id); !ran) return ran;
  if (auto ran = connection.execute(kDeleteShotsSql, media_file_id); !ran) return ran;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (auto inserted = insert_frame(connection, media_file_id, rows[i], vectors[i]); !inserted) return inserted;
  }
  return transaction->commit();
}

}  // namespace veltra::models
