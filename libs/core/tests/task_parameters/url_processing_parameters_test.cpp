// The completeness check of stored url_processing parameters.
#include "veltra/core/task_parameters/url_processing_parameters.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace veltra::core {
namespace {

TEST(UrlProcessingParameters, Complete) {
  struct Case {
    std::string text;
    bool complete;
  };
  const std::vector<Case> cases = {
      {R"({"workspaceId":7,"url":"","action":"download"})", true},
      {R"({"workspaceId":-3,"url":"https://x","action":"transcribe","extra":1})", true},
      {R"({"workspaceId":9223372036854775807,"url":"u","action":"summarize"})", true},
      {R"({"workspaceId":"7","url":"","action":"download"})", false},
      {R"({"workspaceId":7.0,"url":"","action":"download"})", false},
      {R"({"workspaceId":18446744073709551615,"url":"","action":"download"})", false},
      {R"({"workspaceId":7,"url":"","action":"Download"})", false},
      {R"({"workspaceId":7,"url":null,"action":"download"})", false},
      {R"({"workspaceId":7,"action":"download"})", false},
      {R"({"workspaceId":7,"url":""})", false},
      {R"([7,"","download"])", false},
      {"not json", false},
  };
  for (const Case& c : cases) EXPECT_EQ(url_processing_parameters_complete(base::parse_json_value(c.text)), c.complete) << c.text;
}

}  // namespace
}  // namespace veltra::core
