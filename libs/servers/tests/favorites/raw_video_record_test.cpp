// The Kuaishou favourite video record: wire shape, round trips and reading cases.
#include <string>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_outcomes.hpp"
#include "veltra/test_support/record_shape_lines.hpp"
#include "veltra/servers/favorites/raw_video_record.hpp"

namespace veltra::servers {
namespace {

using namespace base::record_testing;

TEST(ServersWireRecords, EveryRecordWithKeyOrderAndKinds) {
  EXPECT_EQ(render_record(base::record_descriptor<RawVideo>()),
            "RawVideo strict: id: string required; title: string required; author: string required; "
            "cover: string? optional; durationMs: u64 required");
}

TEST(ServersWireRecords, RawVideo) {
  expect_round_trip(RawVideo{"1", "t", "a", "https://c/x.jpg", 18446744073709551615ULL});
  expect_round_trip(RawVideo{"1", "", "", std::nullopt, 0});
  expect_outcomes<RawVideo>("RawVideo", {
      {R"({"id":"1","title":"t","author":"a","durationMs":0})", ok, ok},
      {R"({"id":"1","title":"t","author":"a","cover":null,"durationMs":0})", ok, ok},
      {R"({"id":"1","title":"t","author":"a"})", "missing field `durationMs`", ""},
      {R"({"id":"1","title":"t","author":"a","durationMs":-1})", "invalid value: integer `-1`, expected u64", ""},
      {R"({"id":"1","title":"t","author":"a","durationMs":1500.0})",
       "invalid type: floating point `1500.0`, expected u64", ""},
      {R"(["1","t","a",null])", "invalid length 4, expected struct RawVideo with 5 elements", ""},
  });
  EXPECT_EQ(read_value_or_fail<RawVideo>(R"({"id":"1","title":"t","author":"a","cover":null,"durationMs":0})").cover,
            std::nullopt);
}

}  // namespace
}  // namespace veltra::servers
