// A link parsed into a video source: its platform, the normalised link, the platform's identity of the
// video (when the link carries one) and whether the shared video cache serves it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

// A link parsed into a video source.
struct VideoSource {
  std::string platform;
  std::string url;
  std::optional<std::string> identity;
  bool shared_cache_supported = false;
  bool operator==(const VideoSource&) const = default;
};
constexpr auto describe_type(std::type_identity<VideoSource>) {
  using namespace veltra::base;
  using R = VideoSource;
  return record<R>("VideoSource")
      .fields(required_field("platform", &R::platform),
              required_field("url", &R::url),
              optional_field("identity", &R::identity),
              required_field("sharedCacheSupported", &R::shared_cache_supported));
}

}  // namespace veltra::core

// Built once, in src/acquisition/video_source_records.cpp.
VELTRA_EXTERN_RECORD(veltra::core::VideoSource)
