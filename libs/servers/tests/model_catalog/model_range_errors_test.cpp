// The error texts of the model download range check: plain messages that carry no code.
#include "veltra/servers/model_catalog/model_range_errors.hpp"

#include <gtest/gtest.h>

#include "veltra/base/errors/result.hpp"

namespace veltra::servers {
namespace {

TEST(ModelRangeErrors, PlainTextsWithoutCode) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      {invalid_range_start_text, "Invalid range start"},
      {invalid_range_end_text, "Invalid range end"},
      {invalid_model_byte_range_text, "Invalid model byte range"},
      {model_range_too_large_text, "Model range is too large"},
  };
  for (const Case& c : cases) {
    const base::Error error = base::error_from_message(c.text);
    EXPECT_EQ(error.message, c.expected);
    EXPECT_EQ(error.code(), "") << c.text;
  }
}

}  // namespace
}  // namespace veltra::servers
