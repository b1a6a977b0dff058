// The four steps of the migration pass that move data from older layouts (see legacy_migrations.cpp).
#pragma once

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::base {

// Step 1: one `video_paragraphs` row per full-summary note chapter that has none, and the paragraph
// of every chapter keyframe that lacks one. Errors: SQLite's message alone.
Result<void> backfill_chapter_paragraphs(Connection& connection);

// Step 7: moves the legacy `transcript_words` rows into `transcript_segments.words_json` and drops the
// legacy table.
Result<void> migrate_transcript_words(Connection& connection);

// Step 11: creates `vads` where missing, rebuilds a millisecond-based legacy `vads`, adds missing
// columns and the three indexes.
Result<void> migrate_vads_table(Connection& connection);

// Step 12: recreates a `keyframe_embeddings` table not declared with `embedding float[2048]` and drops
// the retired `keyframe_embeddings_wemm`.
Result<void> migrate_keyframe_embeddings(Connection& connection);

}  // namespace veltra::base
