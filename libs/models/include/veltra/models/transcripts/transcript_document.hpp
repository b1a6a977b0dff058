// The transcript result document: the whole result of one transcription of a media file (segments,
// speakers with their colours, language stretches, speech regions, SRT text), kept as JSON text in the
// `raw_result_json` column of `transcripts` and carried by the recognition worker's result event.
//
// Invariants: keys are camelCase and matched exactly; the only aliases are `text` for `word` and
// `probability` for `confidence` of a word. Times are seconds as 64-bit floats; the document writer
// rounds every segment, word and speech-region time to three decimals (half away from zero) and writes
// a time that is not finite as null. The writer's key order is the declaration order below, and it
// leaves `languageSpans` out when the list is empty. Reading checks no relation between values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/json/record.hpp"

namespace veltra::models {

// One word with its timing; the element of a transcript segment's `words`.
struct WordTimestamp {
  std::string word;
  double start = 0.0;
  double end = 0.0;
  std::optional<float> confidence;
  bool operator==(const WordTimestamp&) const = default;
};
constexpr auto describe_type(std::type_identity<WordTimestamp>) {
  using namespace veltra::base;
  return record<WordTimestamp>("WordTimestamp")
      .fields(required_field("word", &WordTimestamp::word).alias("text"),
              required_field("start", &WordTimestamp::start), required_field("end", &WordTimestamp::end),
              optional_field("confidence", &WordTimestamp::confidence).alias("probability"));
}

// One region of speech that voice-activity detection found (seconds).
struct VadSegment {
  double start = 0.0;
  double end = 0.0;
  bool operator==(const VadSegment&) const = default;
};
constexpr auto describe_type(std::type_identity<VadSegment>) {
  using namespace veltra::base;
  return record<VadSegment>("VadSegment")
      .fields(required_field("start", &VadSegment::start), required_field("end", &VadSegment::end));
}

// The stretch of audio that serves as a speaker's voice sample (seconds).
struct Sample {
  double start = 0.0;
  double end = 0.0;
  bool operator==(const Sample&) const = default;
};
constexpr auto describe_type(std::type_identity<Sample>) {
  using namespace veltra::base;
  return record<Sample>("Sample").fields(required_field("start", &Sample::start), required_field("end", &Sample::end));
}

// One display colour with its opacity, each channel 0 to 255.
struct ColorModifier {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  bool operator==(const ColorModifier&) const = default;
};
constexpr auto describe_type(std::type_identity<ColorModifier>) {
  using namespace veltra::base;
  return record<ColorModifier>("ColorModifier")
      .fields(required_field("r", &ColorModifier::r), required_field("g", &ColorModifier::g),
              required_field("b", &ColorModifier::b), required_field("a", &ColorModifier::a));
}

// One recognised segment of the document (not the engine's segment of hundredths of a second).
struct Segment {
  std::optional<std::string> speaker_id;
  double start = 0.0;
  double end = 0.0;
  std::string text;
  std::optional<std::vector<WordTimestamp>> words;
  bool operator==(const Segment&) const = default;
};
constexpr auto describe_type(std::type_identity<Segment>) {
  using namespace veltra::base;
  return record<Segment>("Segment")
      .fields(optional_field("speakerId", &Segment::speaker_id), required_field("start", &Segment::start),
              required_field("end", &Segment::end), required_field("text", &Segment::text),
              optional_field("words", &Segment::words));
}

// One speaker of the document with its voice sample and its three display colours.
struct Speaker {
  std::string name;
  Sample sample;
  ColorModifier fill;
  ColorModifier outline;
  ColorModifier border;
  bool operator==(const Speaker&) const = default;
};
constexpr auto describe_type(std::type_identity<Speaker>) {
  using namespace veltra::base;
  return record<Speaker>("Speaker")
      .fields(required_field("name", &Speaker::name), required_field("sample", &Speaker::sample),
              required_field("fill", &Speaker::fill), required_field("outline", &Speaker::outline),
              required_field("border", &Speaker::border));
}

// A stretch of the media in one language; the producer sets the time unit (seconds in practice).
struct LanguageSpan {
  double start = 0.0;
  double end = 0.0;
  std::string language;
  bool operator==(const LanguageSpan&) const = default;
};
constexpr auto describe_type(std::type_identity<LanguageSpan>) {
  using namespace veltra::base;
  return record<LanguageSpan>("LanguageSpan")
      .fields(required_field("start", &LanguageSpan::start), required_field("end", &LanguageSpan::end),
              required_field("language", &LanguageSpan::language));
}

// The whole result of one transcription.
struct Transcript {
  std::vector<LanguageSpan> language_spans;
  std::uint64_t processing_time_sec = 0;
  std::vector<Segment> segments;
  std::vector<VadSegment> vad_segments;
  std::vector<Speaker> speakers;
  std::string srt;
  std::string last_updated;
  bool operator==(const Transcript&) const = default;
};
constexpr auto describe_type(std::type_identity<Transcript>) {
  using namespace veltra::base;
  return record<Transcript>("Transcript")
      .fields(defaulted_field("languageSpans", &Transcript::language_spans).write(WriteRule::omit_if_empty),
              required_field("processingTimeSec", &Transcript::processing_time_sec),
              required_field("segments", &Transcript::segments),
              defaulted_field("vadSegments", &Transcript::vad_segments),
              required_field("speakers", &Transcript::speakers), defaulted_field("srt", &Transcript::srt),
              defaulted_field("lastUpdated", &Transcript::last_updated));
}

// A time as the document stores it: rounded to three decimals, halves away from zero. A value that is
// not finite stays as it is (the writer turns it into null).
double round_document_time(double seconds);

// The compact JSON text of the document, keys in declaration order, every segment, word and speech
// region time rounded by `round_document_time`, `languageSpans` left out when empty.
std::string write_transcript_document(const Transcript& transcript);

// Reads a whole `raw_result_json` text. The error carries line and column.
base::JsonResult<Transcript> read_transcript_document(std::string_view text);

// The message that speaker recognition reports for a document that does not read:
// "Failed to deserialize transcript JSON: " followed by the reader's error with its position.
std::string transcript_read_failure_message(const base::JsonReadError& error);

}  // namespace veltra::models

// Built once, in src/transcripts/transcript_document.cpp.
VELTRA_EXTERN_RECORD(veltra::models::WordTimestamp)
VELTRA_EXTERN_RECORD(veltra::models::VadSegment)
VELTRA_EXTERN_RECORD(veltra::models::Sample)
VELTRA_EXTERN_RECORD(veltra::models::ColorModifier)
VELTRA_EXTERN_RECORD(veltra::models::Segment)
VELTRA_EXTERN_RECORD(veltra::models::Speaker)
VELTRA_EXTERN_RECORD(veltra::models::LanguageSpan)
VELTRA_EXTERN_RECORD(veltra::models::Transcript)
