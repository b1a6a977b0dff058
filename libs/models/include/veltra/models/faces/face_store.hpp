// The faces of a workspace's videos in its vector database (`vec.sqlite`): detected faces
// (`face_occurrences`), their automatic clusters per video (`face_clusters`), one vector per face
// (`face_embeddings`, vec0) and one centroid per person (`person_embeddings`, vec0), with the
// dimension both vector tables were built for (`face_embedding_config`).
//
// Invariants:
//   - Every row of both vector tables has the dimension that `face_embedding_config` records. The
//     dimension changes only while `face_occurrences` and `person_embeddings` are both empty; the
//     check and the rebuild (drop, re-create, configuration upsert) run in one BEGIN IMMEDIATE
//     transaction, so a face that another connection adds meanwhile is never dropped.
//   - Vectors are stored as raw little-endian float32 blobs under an explicit key (`occurrence_id`,
//     `person_id`); nothing is inserted into a vector table without its key.
//   - A video's face index (its occurrences, clusters and face vectors) is replaced only as a whole,
//     in one transaction; face vectors are deleted explicitly, before their occurrences, because the
//     vector table takes no part in foreign keys.
//   - A person's centroid is the sum of the raw vectors of the faces assigned to them, scaled to unit
//     length; it is rewritten (delete and insert in one transaction) or removed, never left half-done.
//   - `person_id` is a soft reference to `speakers.id` of the workspace database, another file.
//   - Errors are `face_db_error` texts (SQLite's message as the detail), except the dimension mismatch
//     (`rust.face_db.error.dimension_mismatch_requires_reindex`). Nothing is logged.
//
// Workload: one connection per operation, held by the caller; statements come from its cache. A
// replacement writes a few hundred faces (two or three statements each) in one transaction; a person
// refresh reads that person's faces and writes one row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/faces/face_embedding_rules.hpp"
#include "veltra/models/workspaces/workspace_records.hpp"

namespace veltra::models {

// Registers the vector extension and opens the existing vector database at `path` (never creating it)
// with foreign keys enforced; the caller owns the connection and prepares the file first. Errors: the
// extension's text unchanged; `face_db_error` with SQLite's text (also for a missing file).
base::Result<base::Connection> open_face_database(const std::filesystem::path& path);

// Makes the vector tables hold vectors of `dimension` elements. An unchanged dimension writes nothing;
// another one drops and re-creates `face_embeddings` and `person_embeddings` as float[dimension] and
// records (kFaceEmbeddingModelName, dimension, now) in `face_embedding_config`, all in one immediate
// transaction, provided no face occurrence and no person vector exists. Errors: `face_db_error` with
// "invalid face embedding dimension: <N>" (outside 1..65,536) or SQLite's text;
// `rust.face_db.error.dimension_mismatch_requires_reindex` with `stored` (or "unknown" without a
// configuration row) and `actual` when rows exist. The vector extension itself declares at most 8,192
// elements; a larger dimension fails with its "vec0 constructor error" text. A failure changes nothing.
base::Result<void> ensure_face_embedding_dimension(base::Connection& connection, std::size_t dimension);

// Recomputes the centroid of person `person_id` from the raw vectors of the faces assigned to them and
// returns it; with no such face vector it removes the person's row and returns none. Runs the
// dimension rule before writing. Errors through `face_db_error`: "person_id must be greater than zero"
// (nothing read), the texts of `validate_face_embedding`, "stored face embeddings contain mixed
// dimensions", "cannot normalize an empty face centroid", SQLite's text; the dimension mismatch of
// `ensure_face_embedding_dimension`. A failure leaves the person's previous vector in place.
base::Result<std::optional<std::vector<float>>> refresh_person_embedding(base::Connection& connection,
                                                                         std::int64_t person_id);

// Replaces the face index of video `video_id` by `occurrences` (list order gives the occurrence ids)
// and returns how many were stored. Each face is attached to the shot of its `shot_index`; new faces
// carry no person. After the commit the centroid of every person that the old faces named is
// recomputed. An empty list removes the index and leaves the dimension configuration alone. Errors
// through `face_db_error`: "video_id must be greater than zero", the texts of
// `validate_video_face_occurrence`, "face embeddings use mixed dimensions", "shot <i> does not belong
// to video <id>", SQLite's text; those of `ensure_face_embedding_dimension` (whose rebuild for the
// first face's length may already have happened) and of `refresh_person_embedding` (the new index
// then stays committed). Any failure before the refresh leaves the video's previous index in place.
base::Result<std::uint64_t> replace_video_face_index(base::Connection& connection, std::int64_t video_id,
                                                     std::span<const VideoFaceOccurrence> occurrences);

// Every face cluster of the database by video id descending, then cluster id: the greatest thumbnail
// path of its faces ("" when none has one), its size, and the person all its faces share (none when a
// face is unassigned or two differ). Errors through `face_db_error`: SQLite's text, or
// kOutOfRangeConversion for a value beyond signed 32 bits.
base::Result<std::vector<WorkspaceFaceClusterRecord>> list_face_clusters(base::Connection& connection);

}  // namespace veltra::models
