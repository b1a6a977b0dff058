// The word conversions that build the `words_json` arrays of imported transcripts: the words of a line
// of a shared transcript (JSON values from the maker's service) and the words of a line returned by
// the hosted recogniser (times in seconds), each word numbered with the transcript-wide word counter.
//
// Invariants:
//   - Every converted word gets `id` = the counter's value, and the counter then moves on by one; the
//     caller keeps one counter for all lines of a transcript, so ids are unique within it.
//   - A time in seconds becomes whole milliseconds, rounded half away from zero; a time that is not
//     finite is refused, never stored as some number. Recogniser words are `StoredTranscriptWord`s,
//     so their ids and times must fit 32 bits; a conversion that fails leaves the counter unchanged.
//   - Shared words are copied as the JSON values they are; nothing is checked.
//
// Workload: pure functions, one call per line of an import.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/models/transcripts/stored_transcript_elements.hpp"
#include "veltra/models/transcripts/transcript_document.hpp"

namespace veltra::models {

// `seconds` as whole milliseconds, rounded half away from zero; values beyond the signed 64-bit range
// take the nearest limit. Fails with "<label> is not a finite time: <seconds>" for NaN or an infinity.
base::Result<std::int64_t> milliseconds_from_seconds(double seconds, std::string_view label);

// The `words_json` objects of the words of one shared-transcript line, in order: `id` = the counter
// (then the counter + 1), and `word`, `startMs`, `endMs`, `confidence` copied from the value's `text`,
// `start_ms`, `end_ms` and `confidence` members (null when the value is not an object or lacks the
// member). Never fails.
std::vector<base::JsonValue> convert_shared_transcript_words(std::span<const base::JsonValue> words,
                                                             std::int64_t& next_word_id);

// The stored words of one line from the hosted recogniser, in order: `id` = the counter, `word` = the
// text without white space at either end, `startMs`/`endMs` = `milliseconds_from_seconds` of the times,
// `confidence` widened to a 64-bit float when present and finite, else none. Errors: the non-finite
// refusal (labels `transcript_word.start_ms`, `transcript_word.end_ms`) and "<label> is out of i32
// range: <value>" (those labels and `transcript_word.id`). On an error the counter is not moved.
base::Result<std::vector<StoredTranscriptWord>> convert_remote_transcript_words(std::span<const WordTimestamp> words,
                                                                                 std::int64_t& next_word_id);

}  // namespace veltra::models
