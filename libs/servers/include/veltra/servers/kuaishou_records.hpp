// One page of the Kuaishou favourites list as the favourites sync reads it from the page script's
// answer: the cursor of the next page and the videos of this one.
//
// Invariants: keys matched exactly, unknown keys skipped; both keys required.
#pragma once

#include <string>
#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::servers {

struct RemotePage {
  std::string cursor;
  std::vector<core::JsonValue> videos;  // typed as RawVideo once merged
  bool operator==(const RemotePage&) const = default;
};
constexpr auto describe_type(std::type_identity<RemotePage>) {
  using namespace veltra::core;
  return record<RemotePage>("RemotePage")
      .fields(required_field("cursor", &RemotePage::cursor), required_field("videos", &RemotePage::videos));
}

}  // namespace veltra::servers
