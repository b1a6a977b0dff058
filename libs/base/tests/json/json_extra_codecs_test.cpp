// The extra JSON values: fixed-length arrays and NUL-free texts, read from text and from parsed values.
#include "veltra/base/json/json_extra_codecs.hpp"

#include <array>

#include <gtest/gtest.h>

#include "veltra/base/json/json_reader.hpp"
#include "veltra/test_support/record_read_outcomes.hpp"

namespace veltra::base {
namespace {

using namespace record_testing;

struct Landmarks {
  std::array<float, 3> points{};
  NulFreeText label;
  bool operator==(const Landmarks&) const = default;
};
constexpr auto describe_type(std::type_identity<Landmarks>) {
  return record<Landmarks>("Landmarks")
      .fields(required_field("points", &Landmarks::points), required_field("label", &Landmarks::label))
      .read_rules(strict_read_rules);
}

TEST(JsonExtraValues, FixedLengthArraysAndNulFreeTexts) {
  expect_outcomes<Landmarks>("Landmarks", {
      {R"({"points":[1,2,3],"label":"a"})", ok, ok},
      {R"({"points":[1,2],"label":"a"})", "invalid length 2, expected an array of length 3",
       "invalid length 2, expected an array of length 3 at line 1 column 15"},
      {R"({"points":[],"label":"a"})", "invalid length 0, expected an array of length 3", ""},
      {R"({"points":[1,2,3,4],"label":"a"})", "invalid length 4, expected fewer elements in array",
       "trailing characters at line 1 column 18"},
      {R"({"points":[1,2,"3"],"label":"a"})", "invalid type: string \"3\", expected f32", ""},
      {R"({"points":null,"label":"a"})", "invalid type: null, expected an array of length 3", ""},
      {R"({"points":[1,2,3],"label":"\u0000"})", "nul byte found in provided data at position: 0", ""},
      {R"({"points":[1,2,3],"label":7})", "invalid type: integer `7`, expected a string", ""},
  });
  expect_round_trip(Landmarks{{1.5F, -2.0F, 3.25F}, NulFreeText{"x"}});
  EXPECT_EQ(write_json(Landmarks{{1.0F, 2.0F, 3.0F}, NulFreeText{"x"}}), R"({"points":[1.0,2.0,3.0],"label":"x"})");
}

}  // namespace
}  // namespace veltra::base
