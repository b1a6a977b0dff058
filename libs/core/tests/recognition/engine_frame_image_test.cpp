// The key-frame conversion into the engine's frame record: dimension limits and the pixel copy.
#include "veltra/core/recognition/engine_frame_image.hpp"

#include <string>

#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"

namespace veltra::core {
namespace {

TEST(RgbFrameConversion, DimensionLimits) {
  base::set_process_locale("en");
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    bool ok;
  };
  const Case cases[] = {{715'827'882, 1, true},  {715'827'883, 1, false}, {1, 2'147'483'647, true},
                        {1, 2'147'483'648u, false}, {2'147'483'648u, 1, false}, {0, 0, true}};
  for (const Case& c : cases) {
    auto image = rgb_frame_to_engine_image({{}, c.width, c.height});
    EXPECT_EQ(image.has_value(), c.ok) << c.width << "x" << c.height;
    if (image) {
      EXPECT_EQ(image->stride, static_cast<std::int64_t>(3) * c.width);
      EXPECT_EQ(image->channels, 3);
    } else {
      EXPECT_EQ(image.error().message, "Key frame dimensions are unsupported: " + std::to_string(c.width) + "x" +
                                           std::to_string(c.height));
    }
  }
  const std::uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
  auto copy = rgb_frame_to_engine_image({pixels, 2, 1});
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->data, std::vector<std::uint8_t>(std::begin(pixels), std::end(pixels)));
  EXPECT_NE(copy->data.data(), pixels);
}

}  // namespace
}  // namespace veltra::core
