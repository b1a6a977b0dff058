// Every wire record declared in this library, with its wire key order and field kinds, and one round
// trip per record family.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_outcomes.hpp"
#include "veltra/test_support/record_shape.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/servers/accounts/account_label.hpp"
#include "veltra/servers/favorites/platform_favorite_records.hpp"
#include "veltra/servers/podcast/podcast_session_records.hpp"
#include "veltra/servers/model_catalog/signed_model_link.hpp"

namespace veltra::servers {
namespace {

using base::testing::RecordShape;
using base::testing::shape_of;
using base::record_testing::expect_round_trip;

TEST(WireRecordCatalogue, ServerRecordsHaveTheirKeyTables) {
  const std::vector<std::pair<RecordShape, RecordShape>> table = {
      {shape_of<YoutubePlaylist>(),
       {"YoutubePlaylist", {"id: string required", "title: string required", "mediaCount: u32 required"}}},
      {shape_of<YoutubeVideo>(),
       {"YoutubeVideo",
        {"videoId: string required", "title: string required", "owner: string required", "cover: string? optional",
         "duration: u32 required", "favoritedAt: f64? optional", "available: bool required"}}},
      {shape_of<BilibiliVideo>(),
       {"BilibiliVideo",
        {"cover: string? optional", "bvid: string required", "title: string required", "owner: string required",
         "duration: u32 required", "favoritedAt: f64? optional", "available: bool required"}}},
      {shape_of<PodcastSession>(),
       {"Session",
        {"access_token: string required", "refresh_token: string? optional", "device_id: string required",
         "login_id: string required", "name: string? defaulted", "account_id: string? defaulted"}}},
      {shape_of<PodcastStore>(), {"Store", {"revision: string required", "session: record Session? optional"}}},
      {shape_of<AccountLabel>(), {"AccountLabel", {"session_hash: string required", "name: string required"}}},
      {shape_of<CdnUrlApiResponse>(),
       {"CdnUrlApiResponse",
        {"success: bool required", "url: string? optional", "message: string? optional", "error: string? optional"}}},
  };
  for (const auto& [declared, expected] : table) EXPECT_EQ(declared, expected);
}

TEST(WireRecordCatalogue, ServerRecordsRoundTrip) {
  expect_round_trip(YoutubePlaylist{"LL", "Liked", 4294967295u});
  expect_round_trip(YoutubeVideo{"v", "t", "o", std::nullopt, 5400, 1700000000.5, false});
  expect_round_trip(BilibiliVideo{"c.jpg", "BV1", "t", "o", 0, std::nullopt, true});
  expect_round_trip(PodcastStore{"", std::nullopt});
  expect_round_trip(PodcastStore{"r2", PodcastSession{"a", std::nullopt, "d", "l", "Ann", std::nullopt}});
  expect_round_trip(AccountLabel{std::string(64, 'a'), "Ann"});
  expect_round_trip(CdnUrlApiResponse{true, "https://cdn.example/m", std::nullopt, std::nullopt});
}

}  // namespace
}  // namespace veltra::servers
