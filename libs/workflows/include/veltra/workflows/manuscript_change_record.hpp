// One proposed edit of an AI correction answer (`ManuscriptChange`): the segment it names by its
// identifier, the mistaken text and its replacement. The answer's `corrections` list keeps its entries
// as unread JSON values; each entry is read on its own with this record, and an entry that fails is
// skipped by the caller, so one malformed edit never spoils a whole answer.
//
// Invariants: snake_case keys matched exactly, unknown keys skipped, strict rules; `segment_id` is a
// size (0 and up, error texts name it "usize"), and a string of digits is never taken for a number.
#pragma once

#include <cstddef>
#include <string>

#include "veltra/core/record.hpp"

namespace veltra::workflows {

struct ManuscriptChange {
  std::size_t segment_id = 0;
  std::string wrong;
  std::string correct;
  bool operator==(const ManuscriptChange&) const = default;
};
constexpr auto describe_type(std::type_identity<ManuscriptChange>) {
  using namespace veltra::core;
  return record<ManuscriptChange>("ManuscriptChange")
      .fields(required_field("segment_id", &ManuscriptChange::segment_id).usize(),
              required_field("wrong", &ManuscriptChange::wrong), required_field("correct", &ManuscriptChange::correct))
      .read_rules(strict_read_rules);
}

}  // namespace veltra::workflows
