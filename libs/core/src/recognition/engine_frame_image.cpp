// The key-frame conversion into the engine's frame record.
#include "veltra/core/recognition/engine_frame_image.hpp"

#include <limits>
#include <string>

#include "veltra/base/i18n/messages.hpp"

namespace veltra::core {

base::Result<EngineFrameImage> rgb_frame_to_engine_image(const RgbFrameView& frame) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  const std::uint64_t w = frame.width;
  const std::uint64_t h = frame.height;
  if (w > kMax || h > kMax || 3 * w > kMax) {
    return base::fail(base::translate_with_args("rust.shot_comprehend.error.invalid_dimensions", std::nullopt,
                                    {{"width", std::to_string(w)}, {"height", std::to_string(h)}}));
  }
  EngineFrameImage image;
  image.data.assign(frame.pixels.begin(), frame.pixels.end());
  image.width = static_cast<std::int32_t>(w);
  image.height = static_cast<std::int32_t>(h);
  image.stride = static_cast<std::int32_t>(3 * w);
  image.channels = 3;
  return image;
}

}  // namespace veltra::core
