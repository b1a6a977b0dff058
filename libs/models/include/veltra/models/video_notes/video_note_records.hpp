// Transcript-backed entries of an AI note as its stored visual details keep them (`quotes_json`, and
// `questions_json`, `stats_json`, `steps_json`, `comparisons_json`, `risks_json`, one JSON array per
// column), the note's resource links, and the billing record of a reused AI result
// (`billing_json` of `reuse_billing_cache`).
//
// Invariants: the readers check value types only (a negative `startMs`, a segment id that names no
// segment, an empty text are read unchanged: the note's validation deals with them). `SummaryQuote` and
// `SummaryItem` share one key table and differ only in their names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::models {

// A quotation from the transcript with where it starts (milliseconds) and the segment that backs it.
struct SummaryQuote {
  std::string text;
  std::int32_t start_ms = 0;
  std::int32_t evidence_segment_id = 0;
  bool operator==(const SummaryQuote&) const = default;
};
constexpr auto describe_type(std::type_identity<SummaryQuote>) {
  using namespace veltra::base;
  return record<SummaryQuote>("SummaryQuote")
      .fields(required_field("text", &SummaryQuote::text), required_field("startMs", &SummaryQuote::start_ms),
              required_field("evidenceSegmentId", &SummaryQuote::evidence_segment_id));
}

// A transcript-backed bullet of the sections `questions`, `stats`, `steps`, `comparisons` and `risks`.
struct SummaryItem {
  std::string text;
  std::int32_t start_ms = 0;
  std::int32_t evidence_segment_id = 0;
  bool operator==(const SummaryItem&) const = default;
};
constexpr auto describe_type(std::type_identity<SummaryItem>) {
  using namespace veltra::base;
  return record<SummaryItem>("SummaryItem")
      .fields(required_field("text", &SummaryItem::text), required_field("startMs", &SummaryItem::start_ms),
              required_field("evidenceSegmentId", &SummaryItem::evidence_segment_id))
      .doc(" A transcript-backed bullet reused by the free-form sections (stats, steps, comparisons, risks).");
}

// A site, project or product the transcript mentions; `url` is empty when none was inferred.
struct SummaryResource {
  std::string name;
  std::string url;
  std::int32_t start_ms = 0;
  std::int32_t evidence_segment_id = 0;
  bool operator==(const SummaryResource&) const = default;
};
constexpr auto describe_type(std::type_identity<SummaryResource>) {
  using namespace veltra::base;
  return record<SummaryResource>("SummaryResource")
      .fields(required_field("name", &SummaryResource::name), defaulted_field("url", &SummaryResource::url),
              required_field("startMs", &SummaryResource::start_ms),
              required_field("evidenceSegmentId", &SummaryResource::evidence_segment_id))
      .doc(" Resources and tools keep the name the video mentioned plus an optional link the model could infer.");
}

// What reusing a cached AI result saved, and the maker's call tasks behind it; written with its three
// keys in declaration order.
struct ReuseBilling {
  std::optional<double> savings;
  std::vector<std::string> call_task_ids;
  bool missing = false;
  bool operator==(const ReuseBilling&) const = default;
};
constexpr auto describe_type(std::type_identity<ReuseBilling>) {
  using namespace veltra::base;
  return record<ReuseBilling>("ReuseBilling")
      .fields(optional_field("savings", &ReuseBilling::savings),
              defaulted_field("callTaskIds", &ReuseBilling::call_task_ids),
              defaulted_field("missing", &ReuseBilling::missing));
}

}  // namespace veltra::models

// Built once, in src/video_notes/video_note_records.cpp.
VELTRA_EXTERN_RECORD(veltra::models::SummaryQuote)
VELTRA_EXTERN_RECORD(veltra::models::SummaryItem)
VELTRA_EXTERN_RECORD(veltra::models::SummaryResource)
VELTRA_EXTERN_RECORD(veltra::models::ReuseBilling)
