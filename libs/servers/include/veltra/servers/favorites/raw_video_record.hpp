// One favourite video of a page of the user's Kuaishou favourites, as the platform page script hands
// it back (`RawVideo`, the element of a page's `videos`).
//
// Invariants: camelCase keys, unknown keys skipped, strict rules; `durationMs` is an unsigned 64-bit
// integer of milliseconds (a negative or fractional value fails the read).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "veltra/base/json/record.hpp"

namespace veltra::servers {

struct RawVideo {
  std::string id;
  std::string title;
  std::string author;
  std::optional<std::string> cover;
  std::uint64_t duration_ms = 0;
  bool operator==(const RawVideo&) const = default;
};
constexpr auto describe_type(std::type_identity<RawVideo>) {
  using namespace veltra::base;
  return record<RawVideo>("RawVideo")
      .fields(required_field("id", &RawVideo::id), required_field("title", &RawVideo::title),
              required_field("author", &RawVideo::author), optional_field("cover", &RawVideo::cover),
              required_field("durationMs", &RawVideo::duration_ms))
      .read_rules(strict_read_rules);
}

}  // namespace veltra::servers

// Built once, in src/favorites/raw_video_record.cpp.
VELTRA_EXTERN_RECORD(veltra::servers::RawVideo)
