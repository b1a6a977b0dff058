// Reads of a workspace database that chapter keyframes start from: the chapters of a media file's
// current summary note (with the title and time span of each chapter's paragraph), the keyframes chosen
// for those chapters as the front end lists them, and the keyframe rows that the chapter frame index
// is built from.
//
// Invariants:
//   - One note counts for a media file: of the notes of its source videos that are current, of type
//     'full_summary' and 'completed', the one with the greatest id, whatever its language or source
//     video. Chapters without a paragraph row of the same media file are left out.
//   - Titles and times are the paragraph's, not the chapter row's.
//   - Reads only; errors are SQLite's own message, without prefix or key (callers decide what to show).
//
// Workload: a handful of rows per call on a connection the caller holds, with cached statements.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/workspaces/workspace_records.hpp"

namespace veltra::models {

// One chapter to pick keyframes for: the chapter and note ids, the paragraph's title and time span.
struct KeyframeChapter {
  std::int64_t id = 0;
  std::int64_t note_id = 0;
  std::string title;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  bool operator==(const KeyframeChapter&) const = default;
};

// One stored chapter keyframe with its paragraph's span, as the chapter frame index takes it.
struct ChapterFrameRow {
  std::int64_t id = 0;  // `chapter_keyframes.id`
  std::int64_t paragraph_id = 0;
  std::int64_t chapter_id = 0;
  std::int32_t position_ms = 0;
  std::int32_t start_ms = 0;  // the paragraph's span
  std::int32_t end_ms = 0;
  std::string image_path;
  std::string description;
  bool operator==(const ChapterFrameRow&) const = default;
};

// The chapters of media file `media_file_id`'s newest current completed full summary, by
// `chapter_index`; empty when no note qualifies. Every row carries the same note id. Errors: SQLite's.
base::Result<std::vector<KeyframeChapter>> list_note_chapters_for_keyframes(base::Connection& connection,
                                                                            std::int64_t media_file_id);

// The keyframes of note `note_id`'s chapters for the media file, when the note is current, that lie in
// their paragraph's span (start inclusive, end exclusive), by `chapter_index`, then position. Errors:
// SQLite's.
base::Result<std::vector<ChapterKeyframe>> list_chapter_keyframes(base::Connection& connection,
                                                                  std::int64_t media_file_id, std::int64_t note_id);

// The stored keyframes of note `note_id`'s chapters for the media file, when the note is current, by
// `chapter_index`, then position; with `task_id`, only those that task stored. Errors: SQLite's.
base::Result<std::vector<ChapterFrameRow>> list_chapter_frame_rows(base::Connection& connection,
                                                                   std::int64_t media_file_id, std::int64_t note_id,
                                                                   std::optional<std::string_view> task_id);

}  // namespace veltra::models
