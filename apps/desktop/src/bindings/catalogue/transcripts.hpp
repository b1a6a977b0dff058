// The catalogue group "transcripts": stored transcripts, their segments, words, cues, speakers,
// text ranges and timeline regions, and subtitle translations. Lists the types for the front-end
// registration; each type's descriptor is built once, in the module that declares it.
#pragma once

#include "veltra/models/transcripts/stored_transcript_elements.hpp"
#include "veltra/models/transcripts/stored_transcript_records.hpp"
#include "veltra/models/transcripts/subtitle_translation_records.hpp"
#include "veltra/models/transcripts/transcript_edit_records.hpp"

// clang-format off
#define VELTRA_CATALOGUE_TRANSCRIPTS(X) \
  X(record, models::StoredTranscriptRecord) \
  X(record, models::StoredTranscriptSegment) \
  X(record, models::StoredTranscriptWord) \
  X(record, models::StoredSubtitleCue) \
  X(record, models::StoredSpeakerRecord) \
  X(record, models::TranscriptTextRangeRecord) \
  X(record, models::TranscriptTextRangeInput) \
  X(record, models::TranscriptTimelineRegionTime) \
  X(record, models::SubtitleTranslationTrack) \
  X(record, models::SubtitleTranslationSegment)
// clang-format on

