#include "veltra/base/errors/result.hpp"

#include <gtest/gtest.h>

namespace veltra::base {
namespace {

TEST(ErrorCode, SplitsCodeAndDetail) {
  struct Case {
    std::string message;
    std::string_view code;
    std::string_view detail;
  };
  const Case cases[] = {
      {"REQUEST_CONFLICT", "REQUEST_CONFLICT", ""},
      {"REQUEST_CONFLICT: task 12", "REQUEST_CONFLICT", "task 12"},
      {"HTTP2_ERROR: stream reset", "HTTP2_ERROR", "stream reset"},
      {"rust.cli.failed", "", "rust.cli.failed"},
      {"A plain message", "", "A plain message"},
      {"NOT_A_CODE:missing space", "", "NOT_A_CODE:missing space"},
      {"_LEADING", "", "_LEADING"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    Error error{c.message};
    EXPECT_EQ(error.code(), c.code) << c.message;
    EXPECT_EQ(error.detail(), c.detail) << c.message;
  }
}

TEST(ErrorCode, WithCodeBuildsTheColonForm) {
  EXPECT_EQ(Error::with_code("TIMEOUT").message, "TIMEOUT");
  EXPECT_EQ(Error::with_code("TIMEOUT", "after 30 s").message, "TIMEOUT: after 30 s");
  Result<int> result = fail_code("INVALID_ARGUMENT", "--lang");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code(), "INVALID_ARGUMENT");
}

TEST(ErrorCode, FromMessageKeepsTheWholeText) {
  struct Case {
    std::string_view message;
    std::string_view code;
  };
  const Case cases[] = {
      {"VIDEO_DOWNLOAD_FAILED", "VIDEO_DOWNLOAD_FAILED"},
      {"Model range is too large", ""},
      {"Invalid range start", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const Error error = error_from_message(c.message);
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.code(), c.code) << c.message;
  }
}

}  // namespace
}  // namespace veltra::base
