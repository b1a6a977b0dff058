// The chat model's keyframe and key-sentence marking answer for one chapter (`Response`), the checked
// marking kept in the local cache (`Selection`), and their elements: one key sentence of a chapter
// (`Highlight`) and one frame anchored to words of a sentence (`Anchor`).
//
// Invariants: all four refuse unknown keys (the model must answer exactly in the asked form). Times are
// whole milliseconds. The readers check no value against the transcript; the marking does that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::workflows {

// A chapter's key sentence: start `s`, end `e`, text `t`.
struct Highlight {
  std::int32_t s = 0;
  std::int32_t e = 0;
  std::string t;
  bool operator==(const Highlight&) const = default;
};
constexpr auto describe_type(std::type_identity<Highlight>) {
  using namespace veltra::base;
  return record<Highlight>("Highlight")
      .fields(required_field("s", &Highlight::s), required_field("e", &Highlight::e), required_field("t", &Highlight::t))
      .reject_unknown_keys();
}

// A key frame at the sentence starting at `s`, taken where the words `word` occur (the `occurrence`-th
// time, from 0).
struct Anchor {
  std::int32_t s = 0;
  std::string word;
  std::size_t occurrence = 0;
  std::string description;
  bool operator==(const Anchor&) const = default;
};
constexpr auto describe_type(std::type_identity<Anchor>) {
  using namespace veltra::base;
  return record<Anchor>("Anchor")
      .fields(required_field("s", &Anchor::s), required_field("word", &Anchor::word),
              defaulted_field("occurrence", &Anchor::occurrence).usize(),
              required_field("description", &Anchor::description))
      .reject_unknown_keys();
}

// The marking model's reply for one chapter. `chapter` and `segments` are accepted with any content and
// kept as given; absent, null or left off the end of the array form, they are null.
struct Response {
  std::vector<Anchor> frames;
  std::vector<Highlight> highlights;
  base::JsonValue chapter;
  base::JsonValue segments;
  bool operator==(const Response&) const = default;
};
constexpr auto describe_type(std::type_identity<Response>) {
  using namespace veltra::base;
  return record<Response>("Response")
      .fields(required_field("frames", &Response::frames), required_field("highlights", &Response::highlights),
              defaulted_field("chapter", &Response::chapter), defaulted_field("segments", &Response::segments))
      .reject_unknown_keys();
}

// The checked marking of a chapter, kept in `selection_json` of `ai_marking_selection_cache`.
struct Selection {
  std::vector<Anchor> frames;
  std::vector<Highlight> highlights;
  bool operator==(const Selection&) const = default;
};
constexpr auto describe_type(std::type_identity<Selection>) {
  using namespace veltra::base;
  return record<Selection>("Selection")
      .fields(required_field("frames", &Selection::frames), required_field("highlights", &Selection::highlights))
      .reject_unknown_keys();
}

}  // namespace veltra::workflows

// Built once, in src/highlights/marking_reply_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::Highlight)
VELTRA_EXTERN_RECORD(veltra::workflows::Anchor)
VELTRA_EXTERN_RECORD(veltra::workflows::Response)
VELTRA_EXTERN_RECORD(veltra::workflows::Selection)
