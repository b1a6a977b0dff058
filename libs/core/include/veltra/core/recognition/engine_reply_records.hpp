// Reply records of the inference engine as the local recognition client reads them: the reply
// envelope of every engine line and the results that transcription, speaker-match, diarisation and
// face-detection requests carry in it.
//
// Invariants: keys are exactly those declared below, unknown keys are skipped, every record is read
// with the strict rules (complete array forms, every nesting level counted, columns from 1). Segment
// and word times are whole hundredths of a second; diarisation turns are seconds. `Segment` here is
// the engine's four-field segment, distinct from the transcript document's segment. Texts of segments
// and words refuse a NUL character. Records are plain values, read once per engine reply.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/json_extra_codecs.hpp"
#include "veltra/base/json/record.hpp"

namespace veltra::core {

// One reply line of the engine.
struct Envelope {
  std::uint32_t version = 0;
  std::uint64_t id = 0;
  bool ok = false;
  base::JsonValue result;  // null when absent
  base::JsonValue error;   // null when absent
  bool operator==(const Envelope&) const = default;
};
constexpr auto describe_type(std::type_identity<Envelope>) {
  return base::record<Envelope>("Envelope")
      .fields(base::required_field("version", &Envelope::version), base::required_field("id", &Envelope::id),
              base::required_field("ok", &Envelope::ok), base::optional_field("result", &Envelope::result),
              base::optional_field("error", &Envelope::error))
      .read_rules(base::strict_read_rules)
      .doc("One reply line of the inference engine.");
}

// One recognised word of an engine segment.
struct Word {
  base::NulFreeText text;
  std::int64_t t0 = 0;  // hundredths of a second
  std::int64_t t1 = 0;
  float p = 0.0F;  // negative: the recogniser has no probability
  bool operator==(const Word&) const = default;
};
constexpr auto describe_type(std::type_identity<Word>) {
  return base::record<Word>("Word")
      .fields(base::required_field("text", &Word::text), base::required_field("t0", &Word::t0), base::required_field("t1", &Word::t1),
              base::required_field("p", &Word::p))
      .read_rules(base::strict_read_rules);
}

// One recognised segment of an engine transcription result.
struct Segment {
  base::NulFreeText text;
  std::int64_t t0 = 0;  // hundredths of a second from the start of the request's audio
  std::int64_t t1 = 0;
  std::vector<Word> words;
  bool operator==(const Segment&) const = default;
};
constexpr auto describe_type(std::type_identity<Segment>) {
  return base::record<Segment>("Segment")
      .fields(base::required_field("text", &Segment::text), base::required_field("t0", &Segment::t0),
              base::required_field("t1", &Segment::t1), base::required_field("words", &Segment::words))
      .read_rules(base::strict_read_rules);
}

// The result of a transcription request.
struct CrispasrSessionResult {
  std::optional<std::string> language;
  std::vector<Segment> segments;
  std::int32_t frames = 0;
  std::int32_t vocab = 0;
  std::vector<float> logits;  // frames x vocab, frame after frame; empty when the model gives none
  bool operator==(const CrispasrSessionResult&) const = default;
};
constexpr auto describe_type(std::type_identity<CrispasrSessionResult>) {
  return base::record<CrispasrSessionResult>("CrispasrSessionResult")
      .fields(base::optional_field("language", &CrispasrSessionResult::language),
              base::required_field("segments", &CrispasrSessionResult::segments),
              base::required_field("frames", &CrispasrSessionResult::frames),
              base::required_field("vocab", &CrispasrSessionResult::vocab),
              base::required_field("logits", &CrispasrSessionResult::logits))
      .read_rules(base::strict_read_rules);
}

// The result of a speaker-match request; a null result (no match) is read as std::optional<SpeakerMatch>.
struct SpeakerMatch {
  std::string name;
  float score = 0.0F;
  bool operator==(const SpeakerMatch&) const = default;
};
constexpr auto describe_type(std::type_identity<SpeakerMatch>) {
  return base::record<SpeakerMatch>("SpeakerMatch")
      .fields(base::required_field("name", &SpeakerMatch::name), base::required_field("score", &SpeakerMatch::score))
      .read_rules(base::strict_read_rules);
}

// One turn of a diarisation result (seconds from the start of the audio).
struct Turn {
  double start = 0.0;
  double end = 0.0;
  std::int32_t speaker = 0;
  bool operator==(const Turn&) const = default;
};
constexpr auto describe_type(std::type_identity<Turn>) {
  return base::record<Turn>("Turn")
      .fields(base::required_field("start", &Turn::start), base::required_field("end", &Turn::end),
              base::required_field("speaker", &Turn::speaker))
      .read_rules(base::strict_read_rules);
}

// One face of a face-detection result, in the engine's coordinates.
struct FaceDetection {
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;
  float confidence = 0.0F;
  std::array<float, 10> landmarks{};  // handed back unchanged with a face-embedding request
  bool operator==(const FaceDetection&) const = default;
};
constexpr auto describe_type(std::type_identity<FaceDetection>) {
  return base::record<FaceDetection>("FaceDetection")
      .fields(base::required_field("x", &FaceDetection::x), base::required_field("y", &FaceDetection::y),
              base::required_field("width", &FaceDetection::width), base::required_field("height", &FaceDetection::height),
              base::required_field("confidence", &FaceDetection::confidence),
              base::required_field("landmarks", &FaceDetection::landmarks))
      .read_rules(base::strict_read_rules);
}

// Seconds of an engine time in hundredths of a second.
constexpr double engine_time_seconds(std::int64_t hundredths) { return static_cast<double>(hundredths) / 100.0; }

// The confidence a word's `p` gives: none when `p` is negative or not a number.
std::optional<float> engine_word_confidence(float p);

}  // namespace veltra::core

// Built once, in src/recognition/engine_reply_records.cpp.
VELTRA_EXTERN_RECORD(veltra::core::Envelope)
VELTRA_EXTERN_RECORD(veltra::core::Word)
VELTRA_EXTERN_RECORD(veltra::core::Segment)
VELTRA_EXTERN_RECORD(veltra::core::CrispasrSessionResult)
VELTRA_EXTERN_RECORD(veltra::core::SpeakerMatch)
VELTRA_EXTERN_RECORD(veltra::core::Turn)
VELTRA_EXTERN_RECORD(veltra::core::FaceDetection)
