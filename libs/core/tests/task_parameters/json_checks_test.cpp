// The JSON checks: completeness of url_processing parameters, removal of keyframe selections, public
// environment entries.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/core/task_parameters/json_checks.hpp"

namespace veltra::core {
namespace {

TEST(JsonChecks, UrlProcessingParametersComplete) {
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

TEST(JsonChecks, DropKeyframeSelections) {
  std::vector<nlohmann::json> selections = {
      nlohmann::json::parse(R"({"section":"overview"})"),
      nlohmann::json::parse(R"({"section":"identify_keyframes","enabled":true})"),
      nlohmann::json::parse(R"({"section":"Identify_Keyframes"})"),
      nlohmann::json::parse(R"({"section":" identify_keyframes"})"),
      nlohmann::json::parse(R"({"section":1})"),
      nlohmann::json::parse(R"("identify_keyframes")"),
      nlohmann::json::parse(R"({})"),
      nlohmann::json::parse(R"({"section":"identify_keyframes"})"),
  };
  drop_keyframe_selections(selections);
  ASSERT_EQ(selections.size(), 6u);
  EXPECT_EQ(selections[0]["section"], "overview");
  EXPECT_EQ(selections[1]["section"], "Identify_Keyframes");
  EXPECT_EQ(selections[2]["section"], " identify_keyframes");
  EXPECT_EQ(selections[4], "identify_keyframes");
}

TEST(JsonChecks, PublicEnvEntries) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"PUBLIC_B", "2"}, {"PUBLIC", "x"}, {"public_api", "y"}, {"PUBLIC_", "e"}, {"SECRET_KEY", "s"}, {"PUBLIC_A", "1"}};
  const auto kept = public_env_entries(entries);
  const std::vector<std::pair<std::string, std::string>> expected = {{"PUBLIC_B", "2"}, {"PUBLIC_", "e"}, {"PUBLIC_A", "1"}};
  EXPECT_EQ(kept, expected);
}

}  // namespace
}  // namespace veltra::core
