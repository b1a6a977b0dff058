// One page of the Kuaishou favourites list as the favourites sync reads it from the page script's
// answer: the cursor of the next page and the videos of this one.
//
// Invariants: keys matched exactly, unknown keys skipped; both keys required; each video is read as a
// `RawVideo`.
#pragma once

#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"
#include "veltra/servers/favorites/raw_video_record.hpp"

namespace veltra::servers {

struct RemotePage {
  std::string cursor;
  std::vector<RawVideo> videos;
  bool operator==(const RemotePage&) const = default;
};
constexpr auto describe_type(std::type_identity<RemotePage>) {
  using namespace veltra::base;
  return record<RemotePage>("RemotePage")
      .fields(required_field("cursor", &RemotePage::cursor), required_field("videos", &RemotePage::videos));
}

}  // namespace veltra::servers

// Built once, in src/favorites/kuaishou_records.cpp.
VELTRA_EXTERN_RECORD(veltra::servers::RemotePage)
