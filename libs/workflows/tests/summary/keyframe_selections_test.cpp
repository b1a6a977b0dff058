// The removal of keyframe selections from a summary's section options.
#include "veltra/workflows/summary/keyframe_selections.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace veltra::workflows {
namespace {

TEST(KeyframeSelections, DropsOnlyExactKeyframeSections) {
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

}  // namespace
}  // namespace veltra::workflows
