// The meaning vectors of transcript lines (`subtitle_embeddings_gemma`, a sqlite-vec `vec0` table of
// the workspace vector database `vec.sqlite`): validating, deleting and replacing a line's vector, and
// ranking candidate lines by cosine distance to a query vector.
//
// Invariants:
//   - A row's rowid is the `transcript_segments.id` of its line (a soft reference into the separate
//     main database); a line has at most one vector, because a replacement deletes before it inserts.
//   - Every stored vector has exactly `kSubtitleEmbeddingDimension` finite 32-bit floats; entries are
//     validated before the database is touched, so a refused call writes nothing. Vectors travel as
//     raw little-endian float32 blobs.
//   - Vectors of this space are never compared with those of another embedding space.
//   - Errors are plain, unlocalised texts: the fixed refusals below or SQLite's own message; nothing
//     is logged.
//
// Workload: deletes and replacements run on the vector-database connection that the caller holds for
// the operation, one transaction per call over hundreds to thousands of lines, with the connection's
// cached statements. A search opens its own connection and ranks at most a few thousand candidates
// in chunks of `kSubtitleEmbeddingSearchChunk` ids per statement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// Elements of a subtitle vector (the EmbeddingGemma space of the table's `float[256]` column).
inline constexpr std::size_t kSubtitleEmbeddingDimension = 256;

// Candidate ids bound to one search statement; keeps every statement far below SQLite's limit on
// bound parameters.
inline constexpr std::size_t kSubtitleEmbeddingSearchChunk = 400;

// One line's vector to store.
struct SubtitleEmbeddingEntry {
  std::vector<float> embedding;
  std::int64_t segment_id = 0;
};

// One ranked line: its segment id and its cosine distance to the query.
struct SubtitleSearchHit {
  std::int64_t segment_id = 0;
  float distance = 0.0f;
  bool operator==(const SubtitleSearchHit&) const = default;
};

// Checks every entry in order; the first fault is the error: "transcript segment id must be greater
// than zero", or "subtitle embedding must contain 256 finite values" (wrong length, NaN or infinity).
base::Result<void> validate_subtitle_embeddings(std::span<const SubtitleEmbeddingEntry> entries);

// Deletes the vectors of `segment_ids` in one transaction; an id without a vector deletes nothing and
// an empty list commits an empty transaction. All or nothing. Errors: SQLite's message.
base::Result<void> delete_subtitle_embeddings(base::Connection& vector_db, std::span<const std::int64_t> segment_ids);

// Validates all entries, then in one transaction replaces each line's vector (delete, insert) in
// input order, and returns the number of entries. All or nothing. Errors: those of
// `validate_subtitle_embeddings` (nothing touched), SQLite's message.
base::Result<std::size_t> replace_subtitle_embeddings(base::Connection& vector_db,
                                                      std::span<const SubtitleEmbeddingEntry> entries);

// The at most `limit` candidates nearest to `query` by cosine distance, nearest first; equal
// distances keep the order in which the chunks of `candidate_ids` (input order) produced them.
// Candidates without a vector give no hit. "invalid subtitle embedding search request" unless the
// query has 256 finite values and `limit` > 0; no candidates answer an empty list without opening
// anything. Otherwise registers the vector extension (its error text) and opens the existing file at
// `vector_db_path`, which is neither created nor prepared here (SQLite's message, also for a missing
// file or table).
base::Result<std::vector<SubtitleSearchHit>> search_subtitle_embeddings(const std::filesystem::path& vector_db_path,
                                                                        std::span<const float> query,
                                                                        std::span<const std::int64_t> candidate_ids,
                                                                        std::uint32_t limit);

}  // namespace veltra::models
