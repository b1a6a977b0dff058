// The inference engine's frame record as the engine client sends it, and its conversion from a
// decoded RGB key frame. Plain values; the conversion is a pure function, safe on any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "veltra/base/errors/result.hpp"

namespace veltra::core {

// An 8-bit RGB image as the decoder returns it, borrowed.
struct RgbFrameView {
  std::span<const std::uint8_t> pixels;  // rows of 3 * width bytes
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The inference engine's frame record; owns its pixel bytes.
struct EngineFrameImage {
  std::vector<std::uint8_t> data;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;
  std::int32_t channels = 3;
};

// A copy of `frame` as the engine's record. Error: the translated
// "rust.shot_comprehend.error.invalid_dimensions" text when a size or the stride does not fit in 32 bits.
base::Result<EngineFrameImage> rgb_frame_to_engine_image(const RgbFrameView& frame);

}  // namespace veltra::core
