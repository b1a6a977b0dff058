// The `_cliConfig` reader and the completion fields of a finished link-processing task, over tables
// of parameter and result shapes.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "veltra/core/task_parameters/task_parameter_readers.hpp"

namespace veltra::core {
namespace {

using nlohmann::json;

TEST(CliConfigOf, GivesTheMemberWhateverItsType) {
  struct Case {
    const char* parameters;
    std::optional<json> config;
  };
  const std::vector<Case> cases = {
      {R"({"workspaceId":1,"_cliConfig":{"_parentTaskId":4,"_afterTaskId":3}})",
       json::parse(R"({"_parentTaskId":4,"_afterTaskId":3})")},
      {R"({"_cliConfig":"text"})", json("text")},
      {R"({"_cliConfig":null})", json(nullptr)},
      {R"({"workspaceId":1})", std::nullopt},
      {R"([{"_cliConfig":{}}])", std::nullopt},  // an array is not an object
      {R"("_cliConfig")", std::nullopt},
      {"null", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli_config_of(json::parse(c.parameters)), c.config) << c.parameters;
  }
}

TEST(LinkTaskCompletionFields, NotifiesOnlyForJsonTrueAndATextPath) {
  struct Case {
    const char* parameters;
    std::optional<std::string> result;
    const char* fields;  // the expected object, as text in member order
  };
  const std::vector<Case> cases = {
      {R"({"action":"summarize","notifyWhenReady":true})", R"({"relativePath":"downloads/a.mp4"})",
       R"({"action":"summarize","relativePath":"downloads/a.mp4","notifyWhenReady":true})"},
      {R"({"action":"summarize","notifyWhenReady":true})", std::nullopt,
       R"({"action":"summarize","relativePath":null,"notifyWhenReady":false})"},
      {R"({"action":"summarize","notifyWhenReady":true})", "{not json",
       R"({"action":"summarize","relativePath":null,"notifyWhenReady":false})"},
      {R"({"action":"download","notifyWhenReady":"true"})", R"({"relativePath":"a.mp4"})",
       R"({"action":"download","relativePath":"a.mp4","notifyWhenReady":false})"},
      {R"({"action":"download","notifyWhenReady":false})", R"({"relativePath":"a.mp4"})",
       R"({"action":"download","relativePath":"a.mp4","notifyWhenReady":false})"},
      {R"({"notifyWhenReady":true})", R"({"relativePath":7})",
       R"({"action":null,"relativePath":7,"notifyWhenReady":false})"},
      {R"({"action":{"kind":"x"},"notifyWhenReady":true})", R"(["relativePath"])",
       R"({"action":{"kind":"x"},"relativePath":null,"notifyWhenReady":false})"},
      {R"([{"action":"summarize"}])", R"({"relativePath":"a.mp4"})",
       R"({"action":null,"relativePath":"a.mp4","notifyWhenReady":false})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    const nlohmann::ordered_json fields = link_task_completion_fields(json::parse(c.parameters), c.result);
    EXPECT_EQ(fields.dump(), c.fields);
  }
}

}  // namespace
}  // namespace veltra::core
