// Small pure formatting operations shared by the exporters, the local transcription pipeline and the
// workspace media commands: reading a text member of a JSON object, subtitle timestamps, chapter start
// labels, localised summary section labels and stage timings, segments from timed words, and the
// "duration unavailable" rule.
//
// Invariants: nothing here keeps state or touches the file system; every function is total (no
// input makes one throw), and texts come back as UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "veltra/base/errors/result.hpp"
#include "veltra/core/alignment/japanese_line_splitting.hpp"

namespace veltra::core {

// The string value of `key` when `value` is an object holding that key with a string; otherwise the
// empty text (numbers, arrays, null and missing keys alike).
std::string json_string_field(const nlohmann::json& value, std::string_view key);

// A subtitle timestamp of `position_ms` (below 1 counts as 0). The ASS form is "H:MM:SS.cc" (hours
// without padding, hundredths truncated); otherwise "HH:MM:SS" + `separator` + "mmm", hours padded to
// at least two digits and never wrapped (100 hours is "100:00:00,000"). SRT passes ',', WebVTT '.'.
std::string format_subtitle_timestamp(std::int64_t position_ms, bool ass_form, char separator);

// The start label of a chapter object from its `startMs` (a non-negative JSON integer; anything else
// counts as 0): "MM:SS" within the first hour, "H:MM:SS" from one hour on, so that a chapter at
// 1 h 2 min 3 s reads 1:02:03 and never collides with one at 2 min 3 s.
std::string chapter_start_label(const nlohmann::json& chapter);

// The localised label of a summary section: the message "rust.export.summary." + `section`.
std::string summary_section_label(std::string_view section);

// The localised stage-timing line: `rust.asr.timing` with the stage's label (`rust.asr.timing.stage.`
// + `stage_id`) and the duration in seconds with exactly three decimals.
std::string asr_timing_log_text(std::string_view stage_id, std::uint64_t whole_seconds, std::uint32_t nanoseconds);

// A segment from timed words (moved into it): their texts concatenated without separator, the
// template's speaker, the first word's start and the last word's end, but at least start + 0.05 s (a
// NaN end gives start + 0.05). Nothing for no words or a text that is empty or white space only.
std::optional<RecognizedSegment> segment_from_words(const RecognizedSegment& segment_template,
                                                    std::vector<RecognizedWord> words);

// The text of the one error `require_media_duration` gives.
inline constexpr std::string_view media_duration_unavailable_message = "Media duration is unavailable";

// `duration_seconds` when it is present, or the error "Media duration is unavailable".
base::Result<double> require_media_duration(std::optional<double> duration_seconds);

}  // namespace veltra::core
