// Reading the catalogue records from their stored texts, the podcast store and account label files with
// their size bounds, and the signed model link reply.
#include <string>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_expectations.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/crypto/sha256_digest.hpp"
#include "veltra/servers/accounts/account_label.hpp"
#include "veltra/servers/favorites/platform_favorite_records.hpp"
#include "veltra/servers/podcast/podcast_session_records.hpp"
#include "veltra/servers/model_catalog/signed_model_link.hpp"

namespace veltra::servers {
namespace {

using base::testing::expect_reads;
using base::testing::read_ok;
using base::testing::write_file_text;

// `text` padded with spaces after the JSON to exactly `size` bytes.
std::string padded(std::string text, std::size_t size) {
  text.resize(size, ' ');
  return text;
}

TEST(PlatformFavoriteRecords, StoredVideos) {
  const auto bare = read_ok<BilibiliVideo>(R"({"bvid":"BV1","title":"t","owner":"o","duration":60,"available":true})");
  EXPECT_FALSE(bare.cover.has_value());
  EXPECT_FALSE(bare.favorited_at.has_value());
  EXPECT_EQ(bare, read_ok<BilibiliVideo>(
                      R"({"cover":null,"bvid":"BV1","title":"t","owner":"o","duration":60,"favoritedAt":null,"available":true})"));
  const char* youtube = R"({"videoId":"v","title":"t","owner":"o","cover":null,"duration":1,"favoritedAt":1700000000,"available":true})";
  const char* synced = R"({"videoId":"v","title":"t","owner":"o","cover":null,"duration":1,"favoritedAt":1700000000,"available":true,"syncPosition":3})";
  EXPECT_EQ(read_ok<YoutubeVideo>(youtube), read_ok<YoutubeVideo>(synced));
  EXPECT_EQ(read_ok<YoutubeVideo>(youtube).favorited_at, 1700000000.0);
  expect_reads<BilibiliVideo>({
      {R"({"bvid":"B","title":"t","owner":"o","duration":1})", "missing field `available`"},
      {R"({"videoId":"B","title":"t","owner":"o","duration":1,"available":true})", "missing field `bvid`"},
      {R"({"bvid":"B","title":"t","owner":"o","duration":5400.0,"available":true})",
       "invalid type: floating point `5400.0`, expected u32"},
      {R"({"bvid":"B","title":"t","owner":"o","duration":-1,"available":true})", "invalid value: integer `-1`, expected u32"},
      {R"([null,"B","t","o",1,null])", "invalid length 6, expected struct BilibiliVideo with 7 elements"},
  });
  expect_reads<YoutubePlaylist>({{R"({"id":"p","title":"t","mediaCount":-1})", "invalid value: integer `-1`, expected u32"}});
  // The stored form holds all seven keys.
  EXPECT_EQ(base::write_json(BilibiliVideo{std::nullopt, "BV1", "t", "o", 60, std::nullopt, true}),
            R"({"cover":null,"bvid":"BV1","title":"t","owner":"o","duration":60,"favoritedAt":null,"available":true})");
}

TEST(PodcastStore, SessionRecord) {
  const auto minimal = read_ok<PodcastSession>(R"({"access_token":"a","device_id":"d","login_id":"l"})");
  EXPECT_EQ(minimal, (PodcastSession{"a", std::nullopt, "d", "l", std::nullopt, std::nullopt}));
  EXPECT_FALSE(read_ok<PodcastSession>(R"({"access_token":"a","device_id":"d","login_id":"l","name":null})").name);
  EXPECT_EQ(read_ok<PodcastSession>(R"(["a",null,"d","l"])"), minimal);
  expect_reads<PodcastSession>({
      {R"({"access_token":"a","device_id":"d"})", "missing field `login_id`"},
      {R"({"device_id":"d"})", "missing field `access_token`"},
      {R"({"access_token":"a","device_id":"d","login_id":"l","name":3})", "invalid type: integer `3`, expected a string"},
      {R"(["a",null,"d"])", "invalid length 3, expected struct Session with 6 elements"},
  });
  // Written with every key, absent values as null.
  EXPECT_EQ(base::write_json(PodcastStore{"r", minimal}),
            R"({"revision":"r","session":{"access_token":"a","refresh_token":null,"device_id":"d","login_id":"l","name":null,"account_id":null}})");
  EXPECT_EQ(base::write_json(PodcastStore{}), R"({"revision":"","session":null})");
}

TEST(PodcastStore, StoreFile) {
  base::TempDirectory dir;
  const auto path = dir.path() / "storage" / "xiaoyuzhou" / "session.json";
  const std::string storage_error = "Unable to read or save Xiaoyuzhou sign-in. Please retry.";

  const auto missing = read_podcast_store(path);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(*missing, PodcastStore{});

  write_file_text(path, R"({"revision":"7"})");
  EXPECT_EQ(read_podcast_store(path).value(), (PodcastStore{"7", std::nullopt}));

  struct Bad {
    std::string content;
  };
  const Bad bad[] = {
      {R"({"session":{"access_token":"a","device_id":"d","login_id":"l"}})"},  // no revision
      {R"({"revision":"7","session":{"access_token":"a"}})"},                  // a session that does not read
      {padded(R"({"revision":"7"})", kPodcastStoreMaxBytes + 1)},              // valid but too large
      {"not json"},
  };
  for (const Bad& b : bad) {
    write_file_text(path, b.content);
    const auto result = read_podcast_store(path);
    ASSERT_FALSE(result.has_value()) << b.content.substr(0, 80);
    EXPECT_EQ(result.error().message, storage_error);
  }
  write_file_text(path, padded(R"({"revision":"7"})", kPodcastStoreMaxBytes));
  EXPECT_TRUE(read_podcast_store(path).has_value());
  // A directory where the file should be cannot be read.
  std::filesystem::remove(path);
  std::filesystem::create_directories(path);
  EXPECT_FALSE(read_podcast_store(path).has_value());
}

TEST(AccountLabel, LabelFile) {
  base::TempDirectory dir;
  const auto session = dir.path() / "storage" / "douyin" / "session.json";
  EXPECT_EQ(account_label_path(session), dir.path() / "storage" / "douyin" / "session.account.json");
  const std::string session_bytes = R"([{"domain":".d","path":"/","name":"n","value":"v","secure":true,"expires":1}])";
  write_file_text(session, session_bytes);
  const std::string digest = base::sha256_hex_digest(session_bytes);
  ASSERT_EQ(digest.size(), 64u);

  EXPECT_FALSE(read_account_label(session, session_bytes).has_value());  // no label file
  // A file named account.json is never read.
  write_file_text(session.parent_path() / "account.json", R"({"session_hash":")" + digest + R"(","name":"Ann"})");
  EXPECT_FALSE(read_account_label(session, session_bytes).has_value());

  const std::string label = R"({"session_hash":")" + digest + R"(","name":"Ann"})";
  write_file_text(account_label_path(session), label);
  const auto read = read_account_label(session, session_bytes);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->name, "Ann");
  // Any change of the session's bytes voids the label.
  EXPECT_FALSE(read_account_label(session, session_bytes + " ").has_value());

  struct Case {
    std::string content;
    bool counts;
  };
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Case cases[] = {
      {padded(label, kAccountLabelMaxBytes), true},
      {padded(label, kAccountLabelMaxBytes + 1), false},
      {R"({"session_hash":")" + upper + R"(","name":"Ann"})", false},
      {R"({"name":"Ann"})", false},
      {"", false},
  };
  for (const Case& c : cases) {
    write_file_text(account_label_path(session), c.content);
    EXPECT_EQ(read_account_label(session, session_bytes).has_value(), c.counts) << c.content.substr(0, 90);
  }
}

TEST(SignedModelLink, RepliesAndTheirOutcome) {
  expect_reads<CdnUrlApiResponse>({
      {R"({"url":"https://x"})", "missing field `success`"},
      {R"({"success":"true"})", "invalid type: string \"true\", expected a boolean"},
      {R"([true,"u",null])", "invalid length 3, expected struct CdnUrlApiResponse with 4 elements"},
  });
  struct Case {
    const char* body;
    bool ok;
    std::string text;
  };
  const Case cases[] = {
      {R"({"success":true,"url":"https://cdn.example/m.gguf?sig=1"})", true, "https://cdn.example/m.gguf?sig=1"},
      {R"({"success":true,"url":"   "})", false, "The model download response did not include a URL"},
      {R"({"success":true})", false, "The model download response did not include a URL"},
      {R"({"success":false,"error":"quota","message":"m"})", false, "quota"},
      {R"({"success":false,"message":"m"})", false, "m"},
      {R"({"success":false,"error":null,"message":null})", false, "Failed to request a signed model download URL"},
      {R"({"success":false,"error":" ","message":"m"})", false, "Failed to request a signed model download URL"},
      {R"({"url":"u"})", false, "Failed to parse the signed model download response: missing field `success` at line 1 column 11"},
  };
  for (const Case& c : cases) {
    const auto result = signed_model_url_from_reply(c.body);
    ASSERT_EQ(result.has_value(), c.ok) << c.body;
    EXPECT_EQ(c.ok ? *result : result.error().message, c.text) << c.body;
  }
}

}  // namespace
}  // namespace veltra::servers
