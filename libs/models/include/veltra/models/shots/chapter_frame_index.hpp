// The chapter frame index of a media file in the workspace's vector database: one searchable shot per
// stored chapter keyframe, with its keyframe row, its 256-float vector in `keyframe_embeddings_gemma`
// and a `chapter_frame_links` row that leads back to the keyframe of the workspace database.
//
// Invariants:
//   - Each chapter shot covers one millisecond at its keyframe's position: `segment_source` 'chapter',
//     `shot_index` = minus the keyframe's id (unique per media file, never clashing with the indexer's
//     indexes of 0 and more), pts in microseconds, `visual_model` 'embeddinggemma-2'.
//   - The index of a media file is replaced as a whole in one transaction: every shot linked for the
//     media file goes (its keyframe and link by cascade, its vector explicitly), then the new rows are
//     written. A failed replacement leaves the previous index as it was. Shots that are not linked are
//     never touched.
//   - Input that breaks a rule is refused with the code "CHAPTER_FRAME_INDEX_INVALID" before any
//     statement runs; database failures are SQLite's own message.
//
// Workload: tens of frames per note, one transaction on a connection the caller holds, cached statements.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/shots/chapter_keyframe_sources.hpp"

namespace veltra::models {

// Replaces the chapter frame index of `media_file_id` by one entry per row, with `vectors[i]` for
// `rows[i]`. Refuses with "CHAPTER_FRAME_INDEX_INVALID" unless the media file id is above 0, there is one
// vector per row, and every row has ids above 0, an id not seen in an earlier row, a non-empty image
// path, start <= position < end, and a vector of 256 finite values not all zero. Errors otherwise:
// SQLite's message, with everything rolled back.
base::Result<void> replace_chapter_frame_index(base::Connection& connection, std::int64_t media_file_id,
                                               std::span<const ChapterFrameRow> rows,
                                               std::span<const std::vector<float>> vectors);

}  // namespace veltra::models
