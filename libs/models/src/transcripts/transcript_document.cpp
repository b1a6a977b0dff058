// Writer and reader of the transcript result document: rounding of times before writing, the
// document-level entries and the failure message of speaker recognition.
#include "veltra/models/transcripts/transcript_document.hpp"

#include <cmath>

namespace veltra::models {

double round_document_time(double seconds) {
  if (!std::isfinite(seconds)) return seconds;
  const double scaled = std::round(seconds * 1000.0);  // std::round takes halves away from zero
  if (!std::isfinite(scaled)) return seconds;            // beyond the range where thousandths exist
  return scaled / 1000.0;
}

std::string write_transcript_document(const Transcript& transcript) {
  Transcript rounded = transcript;
  for (Segment& segment : rounded.segments) {
    segment.start = round_document_time(segment.start);
    segment.end = round_document_time(segment.end);
    if (segment.words) {
      for (WordTimestamp& word : *segment.words) {
        word.start = round_document_time(word.start);
        word.end = round_document_time(word.end);
      }
    }
  }
  for (VadSegment& region : rounded.vad_segments) {
    region.start = round_document_time(region.start);
    region.end = round_document_time(region.end);
  }
  return base::write_json(rounded);
}

base::JsonResult<Transcript> read_transcript_document(std::string_view text) {
  return base::read_record_from_text<Transcript>(text);
}

std::string transcript_read_failure_message(const base::JsonReadError& error) {
  return "Failed to deserialize transcript JSON: " + error.text();
}

}  // namespace veltra::models

VELTRA_INSTANTIATE_RECORD(veltra::models::WordTimestamp)
VELTRA_INSTANTIATE_RECORD(veltra::models::VadSegment)
VELTRA_INSTANTIATE_RECORD(veltra::models::Sample)
VELTRA_INSTANTIATE_RECORD(veltra::models::ColorModifier)
VELTRA_INSTANTIATE_RECORD(veltra::models::Segment)
VELTRA_INSTANTIATE_RECORD(veltra::models::Speaker)
VELTRA_INSTANTIATE_RECORD(veltra::models::LanguageSpan)
VELTRA_INSTANTIATE_RECORD(veltra::models::Transcript)
