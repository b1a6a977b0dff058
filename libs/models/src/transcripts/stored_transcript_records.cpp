// The `words_json` column's reader and writer; the other stored transcript records are read and written
// by the engine straight from their declarations.
#include "veltra/models/transcripts/stored_transcript_records.hpp"

namespace veltra::models {

std::vector<SegmentWordJson> read_segment_words(const std::optional<std::string_view>& words_json) {
  if (!words_json) return {};
  auto words = base::read_record_from_text<std::vector<SegmentWordJson>>(*words_json);
  if (!words) return {};
  return std::move(*words);
}

std::string write_segment_words(const std::vector<SegmentWordJson>& words) { return base::write_json(words); }

std::string write_stored_transcript_words(const std::vector<StoredTranscriptWord>& words) {
  return base::write_json(words);
}

}  // namespace veltra::models

VELTRA_INSTANTIATE_RECORD(veltra::models::TranscriptTextRangeRecord)
VELTRA_INSTANTIATE_RECORD(veltra::models::StoredTranscriptSegment)
VELTRA_INSTANTIATE_RECORD(veltra::models::StoredTranscriptRecord)
VELTRA_INSTANTIATE_RECORD(veltra::models::SegmentWordJson)
VELTRA_INSTANTIATE_RECORD(veltra::models::Snapshot)
VELTRA_INSTANTIATE_RECORD(veltra::models::SubtitleSearchAudioEvent)
