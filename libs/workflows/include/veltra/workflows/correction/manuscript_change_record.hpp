// One proposed edit of an AI correction answer (`ManuscriptChange`): the segment it names by its
// identifier, the mistaken text and its replacement. The answer's `corrections` list keeps its entries
// as unread JSON values; each entry is read on its own with this record, and an entry that fails is
// skipped by the caller, so one malformed edit never spoils a whole answer.
//
// Invariants: snake_case keys matched exactly, unknown keys skipped, strict rules; `segment_id` is a
// size (0 and up, error texts name it "usize"), and a string of digits is never taken for a number.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::workflows {

struct ManuscriptChange {
  std::size_t segment_id = 0;
  std::string wrong;
  std::string correct;
  bool operator==(const ManuscriptChange&) const = default;
};
constexpr auto describe_type(std::type_identity<ManuscriptChange>) {
  using namespace veltra::base;
  return record<ManuscriptChange>("ManuscriptChange")
      .fields(required_field("segment_id", &ManuscriptChange::segment_id).usize(),
              required_field("wrong", &ManuscriptChange::wrong), required_field("correct", &ManuscriptChange::correct))
      .read_rules(strict_read_rules);
}

// The edits of an AI correction answer: each entry of its `corrections` list read on its own as a
// ManuscriptChange, in list order; an entry that fails is dropped with a warning that names its
// position (counted from 0) and the reading error, and the others are kept.
std::vector<ManuscriptChange> read_manuscript_change_entries(std::span<const base::JsonValue> entries);

}  // namespace veltra::workflows

// Built once, in src/correction/manuscript_change_record.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::ManuscriptChange)
