// Face rows and face and person vectors of a workspace vector database (see the header for the
// invariants).
#include "veltra/models/faces/face_store.hpp"

#include <map>
#include <string>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kStoredDimensionSql = "SELECT dimension FROM face_embedding_config WHERE id = 1";

// Every row that a rebuild of the vector tables would lose; an occurrence without a vector counts too.
constexpr std::string_view kCountFaceRowsSql =
    "SELECT (SELECT COUNT(*) FROM face_occurrences) + (SELECT COUNT(*) FROM person_embeddings)";

constexpr std::string_view kDropFaceEmbeddingsSql = "DROP TABLE IF EXISTS face_embeddings";
constexpr std::string_view kDropPersonEmbeddingsSql = "DROP TABLE IF EXISTS person_embeddings";

constexpr std::string_view kUpsertConfigSql =
    "INSERT INTO face_embedding_config (id, model_name, dimension, updated_at) VALUES (1, ?, ?, unixepoch()) "
    "ON CONFLICT(id) DO UPDATE SET model_name = excluded.model_name, dimension = excluded.dimension, "
    "updated_at = excluded.updated_at";

// The raw vectors of a person's faces, driven by the person index of `face_occurrences`.
constexpr std::string_view kPersonFaceVectorsSql =
    "SELECT face_embeddings.embedding FROM face_occurrences "
    "INNER JOIN face_embeddings ON face_embeddings.occurrence_id = face_occurrences.id "
    "WHERE face_occurrences.person_id = ? ORDER BY face_occurrences.id";

constexpr std::string_view kDeletePersonSql = "DELETE FROM person_embeddings WHERE person_id = ?";
constexpr std::string_view kInsertPersonSql = "INSERT INTO person_embeddings (person_id, embedding) VALUES (?, ?)";

constexpr std::string_view kVideoPersonsSql = "SELECT DISTINCT person_id FROM face_occurrences WHERE video_id = ?";
constexpr std::string_view kDeleteVideoFaceVectorsSql =
    "DELETE FROM face_embeddings WHERE occurrence_id IN (SELECT id FROM face_occurrences WHERE video_id = ?)";
constexpr std::string_view kDeleteVideoClustersSql = "DELETE FROM face_clusters WHERE video_id = ?";
constexpr std::string_view kDeleteVideoOccurrencesSql = "DELETE FROM face_occurrences WHERE video_id = ?";
constexpr std::string_view kVideoShotsSql = "SELECT shot_index, id FROM shots WHERE video_id = ?";
constexpr std::string_view kInsertOccurrenceSql =
    "INSERT INTO face_occurrences (video_id, shot_id, pts, timestamp_ms, bbox_x, bbox_y, bbox_w, bbox_h, "
    "detection_score, thumbnail_path) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id";
constexpr std::string_view kInsertClusterSql =
    "INSERT INTO face_clusters (occurrence_id, video_id, cluster_id) VALUES (?, ?, ?)";
constexpr std::string_view kInsertFaceVectorSql =
    "INSERT INTO face_embeddings (occurrence_id, embedding) VALUES (?, ?)";

constexpr std::string_view kListClustersSql =
    "SELECT face_clusters.video_id, face_clusters.cluster_id, "
    "COALESCE(MAX(face_occurrences.thumbnail_path), ''), COUNT(*), "
    "CASE WHEN COUNT(face_occurrences.person_id) = COUNT(*) "
    "AND MIN(face_occurrences.person_id) = MAX(face_occurrences.person_id) "
    "THEN MIN(face_occurrences.person_id) ELSE NULL END "
    "FROM face_clusters INNER JOIN face_occurrences ON face_occurrences.id = face_clusters.occurrence_id "
    "GROUP BY face_clusters.video_id, face_clusters.cluster_id "
    "ORDER BY face_clusters.video_id DESC, face_clusters.cluster_id ASC";

std::unexpected<base::Error> fail_face_db(std::string_view detail) { return base::fail(face_db_error(detail)); }
std::unexpected<base::Error> fail_face_db(const base::Error& error) { return fail_face_db(error.message); }

base::Result<void> check_dimension(std::size_t dimension) {
  if (dimension == 0 || dimension > kMaxFaceEmbeddingDimension) {
    return fail_face_db(fmt::format("invalid face embedding dimension: {}", dimension));
  }
  return {};
}

base::Result<void> check_person_id(std::int64_t person_id) {
  if (person_id < 1) return fail_face_db("person_id must be greater than zero");
  return {};
}

// Drops and re-creates both vector tables as float[dimension] and records the dimension. Runs inside
// the caller's transaction. Errors: SQLite's.
base::Result<void> rebuild_vector_tables(base::Connection& connection, std::size_t dimension) {
  if (auto dropped = connection.execute(kDropFaceEmbeddingsSql); !dropped) return dropped;
  if (auto dropped = connection.execute(kDropPersonEmbeddingsSql); !dropped) return dropped;
  const std::string create_faces = fmt::format(
      "CREATE VIRTUAL TABLE face_embeddings USING vec0(occurrence_id INTEGER PRIMARY KEY, embedding float[{}])",
      dimension);
  if (auto created = connection.execute(create_faces); !created) return created;
  const std::string create_persons = fmt::format(
      "CREATE VIRTUAL TABLE person_embeddings USING vec0(person_id INTEGER PRIMARY KEY, embedding float[{}])",
      dimension);
  if (auto created = connection.execute(create_persons); !created) return created;
  return connection.execute(kUpsertConfigSql, kFaceEmbeddingModelName, static_cast<std::int64_t>(dimension));
}

// The sum of the person's face vectors, element by element in 32-bit floats; none without a vector.
base::Result<std::optional<std::vector<float>>> sum_person_face_vectors(base::Connection& connection,
                                                                        std::int64_t person_id) {
  auto statement = connection.prepare(kPersonFaceVectorsSql);
  if (!statement) return fail_face_db(statement.error());
  auto vectors = statement->bind_all(person_id).fetch_all(
      [](const base::Row& row) { return row.get<std::vector<float>>(0); });
  if (!vectors) return fail_face_db(vectors.error());

  std::optional<std::vector<float>> sum;
  for (const std::vector<float>& vector : *vectors) {
    if (auto valid = validate_face_embedding(vector); !valid) return std::unexpected(valid.error());
    if (!sum) {
      sum.emplace(vector.size(), 0.0F);
    } else if (sum->size() != vector.size()) {
      return fail_face_db("stored face embeddings contain mixed dimensions");
    }
    for (std::size_t i = 0; i < vector.size(); ++i) (*sum)[i] += vector[i];
  }
  return sum;
}

// Replaces the person's vector (vec0 has no INSERT OR REPLACE: a second insert of a key fails), the
// delete and the insert in one transaction.
base::Result<void> write_person_vector(base::Connection& connection, std::int64_t person_id,
                                       std::span<const float> vector) {
  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return fail_face_db(transaction.error());
  if (auto deleted = connection.execute(kDeletePersonSql, person_id); !deleted) return fail_face_db(deleted.error());
  if (auto inserted = connection.execute(kInsertPersonSql, person_id, vector); !inserted) {
    return fail_face_db(inserted.error());
  }
  if (auto committed = transaction->commit(); !committed) return fail_face_db(committed.error());
  return {};
}

// Inside the replacement's transaction: clears the video's face index and writes `occurrences`.
// Returns the distinct person ids (NULL included) the old faces named. Errors: face database texts.
base::Result<std::vector<std::optional<std::int64_t>>> rewrite_video_faces(
    base::Connection& connection, std::int64_t video_id, std::span<const VideoFaceOccurrence> occurrences) {
  auto persons_statement = connection.prepare(kVideoPersonsSql);
  if (!persons_statement) return fail_face_db(persons_statement.error());
  auto persons = persons_statement->bind_all(video_id).fetch_all(
      [](const base::Row& row) { return row.get<std::optional<std::int64_t>>(0); });
  if (!persons) return fail_face_db(persons.error());

  for (const std::string_view sql : {kDeleteVideoFaceVectorsSql, kDeleteVideoClustersSql, kDeleteVideoOccurrencesSql}) {
    if (auto deleted = connection.execute(sql, video_id); !deleted) return fail_face_db(deleted.error());
  }

  auto shots_statement = connection.prepare(kVideoShotsSql);
  if (!shots_statement) return fail_face_db(shots_statement.error());
  std::map<std::int64_t, std::int64_t> shot_ids;
  auto read_shots = shots_statement->bind_all(video_id).for_each([&](const base::Row& row) -> base::Result<void> {
    auto columns = row.columns<std::int64_t, std::int64_t>();
    if (!columns) return std::unexpected(columns.error());
    shot_ids[std::get<0>(*columns)] = std::get<1>(*columns);
    return {};
  });
  if (!read_shots) return fail_face_db(read_shots.error());

  auto insert_occurrence = connection.prepare(kInsertOccurrenceSql);
  if (!insert_occurrence) return fail_face_db(insert_occurrence.error());
  for (const VideoFaceOccurrence& face : occurrences) {
    const auto shot = shot_ids.find(face.shot_index);
    if (shot == shot_ids.end()) {
      return fail_face_db(fmt::format("shot {} does not belong to video {}", face.shot_index, video_id));
    }
    auto occurrence_id =
        insert_occurrence
            ->bind_all(video_id, shot->second, face.pts, face.timestamp_ms, face.bbox_x, face.bbox_y, face.bbox_w,
                       face.bbox_h, face.detection_score, face.thumbnail_path)
            .fetch_one([](const base::Row& row) { return row.get<std::int64_t>(0); });
    if (!occurrence_id) return fail_face_db(occurrence_id.error());
    if (face.cluster_id) {
      auto clustered = connection.execute(kInsertClusterSql, *occurrence_id, video_id, *face.cluster_id);
      if (!clustered) return fail_face_db(clustered.error());
    }
    auto stored = connection.execute(kInsertFaceVectorSql, *occurrence_id, std::span<const float>(face.embedding));
    if (!stored) return fail_face_db(stored.error());
  }
  return std::move(*persons);
}

base::Result<std::int32_t> narrow_cluster_value(std::int64_t value) {
  if (!std::in_range<std::int32_t>(value)) return base::fail(std::string(kOutOfRangeConversion));
  return static_cast<std::int32_t>(value);
}

// One listed cluster, its 64-bit values narrowed to the record's 32 bits. Errors: SQLite's, or
// kOutOfRangeConversion.
base::Result<WorkspaceFaceClusterRecord> read_cluster_record(const base::Row& row) {
  auto columns = row.columns<std::int64_t, std::int64_t, std::string, std::int64_t, std::optional<std::int64_t>>();
  if (!columns) return std::unexpected(columns.error());
  auto& [video_id, cluster_id, thumbnail_path, count, person_id] = *columns;
  WorkspaceFaceClusterRecord record;
  for (auto [value, target] : {std::pair{video_id, &record.video_id}, std::pair{cluster_id, &record.cluster_id},
                               std::pair{count, &record.occurrence_count}}) {
    auto narrowed = narrow_cluster_value(value);
    if (!narrowed) return std::unexpected(narrowed.error());
    *target = *narrowed;
  }
  if (person_id) {
    auto narrowed = narrow_cluster_value(*person_id);
    if (!narrowed) return std::unexpected(narrowed.error());
    record.person_id = *narrowed;
  }
  record.thumbnail_path = std::move(thumbnail_path);
  return record;
}

}  // namespace

base::Result<base::Connection> open_face_database(const std::filesystem::path& path) {
  if (auto registered = base::ensure_sqlite_vec_extension(); !registered) return std::unexpected(registered.error());
  auto connection = base::Connection::open(path);
  if (!connection) return fail_face_db(connection.error());
  return std::move(*connection);
}

base::Result<void> ensure_face_embedding_dimension(base::Connection& connection, std::size_t dimension) {
  if (auto valid = check_dimension(dimension); !valid) return valid;

  // The read, the count and the rebuild share one write lock: nothing can add a face in between.
  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return fail_face_db(transaction.error());
  auto stored = connection.query_optional_value<std::int64_t>(kStoredDimensionSql);
  if (!stored) return fail_face_db(stored.error());
  if (*stored && **stored == static_cast<std::int64_t>(dimension)) return {};

  auto face_rows = connection.query_value<std::int64_t>(kCountFaceRowsSql);
  if (!face_rows) return fail_face_db(face_rows.error());
  if (*face_rows > 0) {
    const std::string stored_text = text_or_unknown(*stored ? std::optional(std::to_string(**stored)) : std::nullopt);
    const std::string actual_text = std::to_string(dimension);
    return base::fail(base::translate_with_args("rust.face_db.error.dimension_mismatch_requires_reindex", std::nullopt,
                                                {{"stored", stored_text}, {"actual", actual_text}}));
  }

  if (auto rebuilt = rebuild_vector_tables(connection, dimension); !rebuilt) return fail_face_db(rebuilt.error());
  if (auto committed = transaction->commit(); !committed) return fail_face_db(committed.error());
  return {};
}

base::Result<std::optional<std::vector<float>>> refresh_person_embedding(base::Connection& connection,
                                                                         std::int64_t person_id) {
  if (auto valid = check_person_id(person_id); !valid) return std::unexpected(valid.error());

  auto sum = sum_person_face_vectors(connection, person_id);
  if (!sum) return std::unexpected(sum.error());
  if (!*sum) {
    if (auto deleted = connection.execute(kDeletePersonSql, person_id); !deleted) return fail_face_db(deleted.error());
    return std::optional<std::vector<float>>{};
  }

  std::vector<float> centroid = std::move(**sum);
  if (auto normalized = normalize_face_centroid(centroid); !normalized) return std::unexpected(normalized.error());
  if (auto valid = validate_face_embedding(centroid); !valid) return std::unexpected(valid.error());
  if (auto sized = ensure_face_embedding_dimension(connection, centroid.size()); !sized) {
    return std::unexpected(sized.error());
  }
  if (auto written = write_person_vector(connection, person_id, centroid); !written) {
    return std::unexpected(written.error());
  }
  return std::optional<std::vector<float>>(std::move(centroid));
}

base::Result<std::uint64_t> replace_video_face_index(base::Connection& connection, std::int64_t video_id,
                                                     std::span<const VideoFaceOccurrence> occurrences) {
  if (video_id <= 0) return fail_face_db("video_id must be greater than zero");
  for (const VideoFaceOccurrence& occurrence : occurrences) {
    if (auto valid = validate_video_face_occurrence(occurrence); !valid) return std::unexpected(valid.error());
  }
  if (!occurrences.empty()) {
    const std::size_t dimension = occurrences.front().embedding.size();
    if (auto sized = ensure_face_embedding_dimension(connection, dimension); !sized) {
      return std::unexpected(sized.error());
    }
    for (const VideoFaceOccurrence& occurrence : occurrences) {
      if (occurrence.embedding.size() != dimension) return fail_face_db("face embeddings use mixed dimensions");
    }
  }

  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return fail_face_db(transaction.error());
  auto persons = rewrite_video_faces(connection, video_id, occurrences);
  if (!persons) return std::unexpected(persons.error());
  if (auto committed = transaction->commit(); !committed) return fail_face_db(committed.error());

  for (const std::optional<std::int64_t>& person_id : *persons) {
    if (!person_id) continue;
    if (auto refreshed = refresh_person_embedding(connection, *person_id); !refreshed) {
      return std::unexpected(refreshed.error());
    }
  }
  return static_cast<std::uint64_t>(occurrences.size());
}

base::Result<std::vector<WorkspaceFaceClusterRecord>> list_face_clusters(base::Connection& connection) {
  auto statement = connection.prepare(kListClustersSql);
  if (!statement) return fail_face_db(statement.error());
  auto records = statement->fetch_all(read_cluster_record);
  if (!records) return fail_face_db(records.error());
  return std::move(*records);
}

}  // namespace veltra::models
