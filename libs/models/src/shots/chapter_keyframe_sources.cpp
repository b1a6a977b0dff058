// Chapter keyframe sources of a workspace database (see the header for the invariants).
#include "veltra/models/shots/chapter_keyframe_sources.hpp"

#include <utility>

namespace veltra::models {
namespace {

constexpr std::string_view kNoteChaptersSql =
    "SELECT c.id,c.note_id,p.title,p.start_ms,p.end_ms FROM video_note_chapters c JOIN video_notes n ON "
    "n.id=c.note_id JOIN source_videos s ON s.id=n.source_video_id JOIN video_paragraphs p ON p.chapter_id=c.id "
    "AND p.media_file_id=s.media_file_id WHERE s.media_file_id=? AND n.is_current=1 AND "
    "n.note_type='full_summary' AND n.status='completed' AND n.id=(SELECT MAX(n2.id) FROM video_notes n2 JOIN "
    "source_videos s2 ON s2.id=n2.source_video_id WHERE s2.media_file_id=? AND n2.is_current=1 AND "
    "n2.note_type='full_summary' AND n2.status='completed') ORDER BY c.chapter_index";

constexpr std::string_view kChapterKeyframesSql =
    "SELECT f.chapter_id, p.start_ms AS chapter_start_ms, p.end_ms AS chapter_end_ms, f.position_ms, f.image_path, "
    "f.description FROM chapter_keyframes f JOIN video_paragraphs p ON p.id=f.paragraph_id AND "
    "p.media_file_id=f.media_file_id AND p.chapter_id=f.chapter_id JOIN video_note_chapters c ON c.id=p.chapter_id "
    "JOIN video_notes n ON n.id=c.note_id WHERE f.media_file_id=? AND n.id=? AND n.is_current=1 AND "
    "p.start_ms<=f.position_ms AND f.position_ms<p.end_ms ORDER BY c.chapter_index,f.position_ms";

constexpr std::string_view kChapterFrameRowsSql =
    "SELECT f.id,f.paragraph_id,f.chapter_id,f.position_ms,p.start_ms,p.end_ms,f.image_path,f.description FROM "
    "chapter_keyframes f JOIN video_paragraphs p ON p.id=f.paragraph_id AND p.media_file_id=f.media_file_id AND "
    "p.chapter_id=f.chapter_id JOIN video_note_chapters c ON c.id=p.chapter_id JOIN video_notes n ON n.id=c.note_id "
    "WHERE f.media_file_id=? AND n.id=? AND n.is_current=1 ORDER BY c.chapter_index,f.position_ms";

constexpr std::string_view kTaskChapterFrameRowsSql =
    "SELECT f.id,f.paragraph_id,f.chapter_id,f.position_ms,p.start_ms,p.end_ms,f.image_path,f.description FROM "
    "chapter_keyframes f JOIN video_paragraphs p ON p.id=f.paragraph_id AND p.media_file_id=f.media_file_id AND "
    "p.chapter_id=f.chapter_id JOIN video_note_chapters c ON c.id=p.chapter_id JOIN video_notes n ON n.id=c.note_id "
    "WHERE f.media_file_id=? AND n.id=? AND n.is_current=1 AND f.task_id=? ORDER BY c.chapter_index,f.position_ms";

base::Result<KeyframeChapter> read_chapter(const base::Row& row) {
  auto columns = row.columns<std::int64_t, std::int64_t, std::string, std::int32_t, std::int32_t>();
  if (!columns) return std::unexpected(columns.error());
  auto& [id, note_id, title, start_ms, end_ms] = *columns;
  return KeyframeChapter{id, note_id, std::move(title), start_ms, end_ms};
}

base::Result<ChapterKeyframe> read_chapter_keyframe(const base::Row& row) {
  auto columns = row.columns<std::int64_t, std::int32_t, std::int32_t, std::int32_t, std::string, std::string>();
  if (!columns) return std::unexpected(columns.error());
  auto& [chapter_id, start_ms, end_ms, position_ms, image_path, description] = *columns;
  return ChapterKeyframe{static_cast<double>(chapter_id), start_ms, end_ms, position_ms, std::move(image_path),
                         std::move(description)};
}

base::Result<ChapterFrameRow> read_chapter_frame_row(const base::Row& row) {
  auto columns = row.columns<std::int64_t, std::int64_t, std::int64_t, std::int32_t, std::int32_t, std::int32_t,
                             std::string, std::string>();
  if (!columns) return std::unexpected(columns.error());
  auto& [id, paragraph_id, chapter_id, position_ms, start_ms, end_ms, image_path, description] = *columns;
  return ChapterFrameRow{
      id, paragraph_id, chapter_id, position_ms, start_ms, end_ms, std::move(image_path), std::move(description)};
}

}  // namespace

base::Result<std::vector<KeyframeChapter>> list_note_chapters_for_keyframes(base::Connection& connection,
                                                                            std::int64_t media_file_id) {
  auto select = connection.prepare(kNoteChaptersSql);
  if (!select) return std::unexpected(select.error());
  return select->bind_all(media_file_id, media_file_id).fetch_all(read_chapter);
}

base::Result<std::vector<ChapterKeyframe>> list_chapter_keyframes(base::Connection& connection,
                                                                  std::int64_t media_file_id, std::int64_t note_id) {
  auto select = connection.prepare(kChapterKeyframesSql);
  if (!select) return std::unexpected(select.error());
  return select->bind_all(media_file_id, note_id).fetch_all(read_chapter_keyframe);
}

base::Result<std::vector<ChapterFrameRow>> list_chapter_frame_rows(base::Connection& connection,
                                                                   std::int64_t media_file_id, std::int64_t note_id,
                                                                   std::optional<std::string_view> task_id) {
  auto select = connection.prepare(task_id ? kTaskChapterFrameRowsSql : kChapterFrameRowsSql);
  if (!select) return std::unexpected(select.error());
  if (task_id) select->bind(3, *task_id);
  return select->bind(1, media_file_id).bind(2, note_id).fetch_all(read_chapter_frame_row);
}

}  // namespace veltra::models
