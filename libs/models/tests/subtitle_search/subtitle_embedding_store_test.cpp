// Subtitle vectors against a real vector database prepared with the vector schema and sqlite-vec:
// validation refusals, replacing and deleting a line's vector, and ranking candidates by cosine
// distance across the statement chunks.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/models/subtitle_search/subtitle_embedding_store.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::query_int;
using base::testing::run_script;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::string_view kInvalidVector = "subtitle embedding must contain 256 finite values";

// A 256-element vector e0 + slope * e1: its cosine distance to e0 grows with |slope|.
std::vector<float> tilted(float slope) {
  std::vector<float> v(kSubtitleEmbeddingDimension, 0.0f);
  v[0] = 1.0f;
  v[1] = slope;
  return v;
}

std::vector<float> filled(std::size_t size, float value) { return std::vector<float>(size, value); }

class SubtitleEmbeddingStore : public base::testing::DatabaseTest {
 protected:
  SubtitleEmbeddingStore()
      : DatabaseTest({.schema = base::VECTOR_SCHEMA_SQL,
                      .sqlite_vec = true,
                      .english = false,
                      .file_name = ".veltra/vec.sqlite"}) {}

  void replace_or_fail(std::vector<SubtitleEmbeddingEntry> entries) {
    auto replaced = replace_subtitle_embeddings(db(), entries);
    ASSERT_TRUE(replaced) << replaced.error().message;
    EXPECT_EQ(*replaced, entries.size());
  }
  // The stored vector of `segment_id`, or none.
  std::optional<std::vector<float>> stored(std::int64_t segment_id) {
    auto vector = db().query_optional_value<std::vector<float>>(
        "SELECT embedding FROM subtitle_embeddings_gemma WHERE rowid = ?", segment_id);
    EXPECT_TRUE(vector) << vector.error().message;
    return vector ? *vector : std::nullopt;
  }
  std::int64_t count() { return query_int(db(), "SELECT COUNT(*) FROM subtitle_embeddings_gemma"); }
};

TEST_F(SubtitleEmbeddingStore, InvalidEntriesAreRefusedBeforeAnythingIsWritten) {
  replace_or_fail({{tilted(0.5f), 1}});
  struct Case {
    const char* name;
    std::vector<SubtitleEmbeddingEntry> entries;
    std::string_view error;
  };
  std::vector<float> with_nan = tilted(0.0f);
  with_nan[17] = kNaN;
  std::vector<float> with_inf = tilted(0.0f);
  with_inf[255] = -kInf;
  const std::vector<Case> cases = {
      {"segment id 0", {{tilted(0.1f), 0}}, "transcript segment id must be greater than zero"},
      {"negative segment id", {{tilted(0.1f), -4}}, "transcript segment id must be greater than zero"},
      {"255 values", {{filled(255, 1.0f), 2}}, kInvalidVector},
      {"257 values", {{filled(257, 1.0f), 2}}, kInvalidVector},
      {"empty vector", {{{}, 2}}, kInvalidVector},
      {"NaN", {{with_nan, 2}}, kInvalidVector},
      {"infinity", {{with_inf, 2}}, kInvalidVector},
      {"a bad entry after good ones", {{tilted(0.2f), 1}, {tilted(0.3f), 3}, {filled(2048, 1.0f), 4}}, kInvalidVector},
      {"first fault wins", {{filled(3, 1.0f), 2}, {tilted(0.1f), 0}}, kInvalidVector},
  };
  const auto before = database_snapshot(db());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto validated = validate_subtitle_embeddings(c.entries);
    ASSERT_FALSE(validated);
    EXPECT_EQ(validated.error().message, c.error);
    auto replaced = replace_subtitle_embeddings(db(), c.entries);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
  }
  EXPECT_EQ(stored(1), tilted(0.5f));
  EXPECT_TRUE(validate_subtitle_embeddings({}));
}

TEST_F(SubtitleEmbeddingStore, ReplacementKeepsOneVectorPerLine) {
  replace_or_fail({{tilted(0.5f), 1}, {tilted(0.25f), 2}});
  EXPECT_EQ(stored(1), tilted(0.5f));
  EXPECT_EQ(stored(2), tilted(0.25f));

  // Replacing line 1 swaps its vector; listing a line twice keeps the later vector.
  replace_or_fail({{tilted(-3.0f), 1}, {tilted(7.0f), 5}, {tilted(8.0f), 5}});
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(stored(1), tilted(-3.0f));
  EXPECT_EQ(stored(2), tilted(0.25f));
  EXPECT_EQ(stored(5), tilted(8.0f));

  replace_or_fail({});
  EXPECT_EQ(count(), 3);
}

TEST_F(SubtitleEmbeddingStore, DeletionRemovesOnlyTheListedLines) {
  replace_or_fail({{tilted(0.1f), 1}, {tilted(0.2f), 2}, {tilted(0.3f), 3}});
  struct Case {
    const char* name;
    std::vector<std::int64_t> ids;
    std::int64_t left;
  };
  const std::vector<Case> cases = {
      {"empty list", {}, 3},
      {"unknown and invalid ids", {99, 0, -1}, 3},
      {"one line, twice", {2, 2}, 2},
      {"the rest", {1, 3, 4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto deleted = delete_subtitle_embeddings(db(), c.ids);
    ASSERT_TRUE(deleted) << deleted.error().message;
    EXPECT_EQ(count(), c.left);
  }
}

TEST_F(SubtitleEmbeddingStore, WritesFailWithSqliteMessagesAndChangeNothing) {
  replace_or_fail({{tilted(0.1f), 1}});
  base::testing::HeldWriteLock lock(path_);
  auto mine = base::testing::open_without_waiting_or_die(path_);
  const std::vector<SubtitleEmbeddingEntry> entries = {{tilted(0.9f), 1}};
  auto replaced = replace_subtitle_embeddings(mine, entries);
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().message, "database is locked");
  const std::vector<std::int64_t> ids = {1};
  auto deleted = delete_subtitle_embeddings(mine, ids);
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().message, "database is locked");
  ASSERT_TRUE(lock.release());
  EXPECT_EQ(stored(1), tilted(0.1f));

  run_script(db(), "DROP TABLE subtitle_embeddings_gemma;");
  auto missing = replace_subtitle_embeddings(db(), entries);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "no such table: subtitle_embeddings_gemma");
}

TEST_F(SubtitleEmbeddingStore, InvalidSearchRequestsAreRefused) {
  const std::vector<std::int64_t> ids = {1};
  std::vector<float> with_nan = tilted(0.0f);
  with_nan[3] = kNaN;
  struct Case {
    const char* name;
    std::vector<float> query;
    std::uint32_t limit;
  };
  const std::vector<Case> cases = {
      {"limit 0", tilted(0.0f), 0},
      {"2048 values", filled(2048, 1.0f), 10},
      {"255 values", filled(255, 1.0f), 10},
      {"NaN", with_nan, 10},
      {"infinity", filled(256, kInf), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = search_subtitle_embeddings(path_, c.query, ids, c.limit);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().message, "invalid subtitle embedding search request");
  }
}

TEST_F(SubtitleEmbeddingStore, SearchWithoutCandidatesOrFileOpensNothing) {
  const std::filesystem::path missing = temp_ / "elsewhere" / "vec.sqlite";
  auto none = search_subtitle_embeddings(missing, tilted(0.0f), {}, 5);
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_TRUE(none->empty());

  const std::vector<std::int64_t> ids = {1};
  auto failed = search_subtitle_embeddings(missing, tilted(0.0f), ids, 5);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(SubtitleEmbeddingStore, SearchRanksCandidatesByCosineDistance) {
  replace_or_fail({{tilted(0.3f), 10}, {tilted(-0.1f), 11}, {tilted(2.0f), 12}, {tilted(0.1f), 13}, {tilted(0.0f), 14}});
  struct Case {
    const char* name;
    std::vector<std::int64_t> candidates;
    std::uint32_t limit;
    std::vector<std::int64_t> expected;
  };
  const std::vector<Case> cases = {
      {"all, nearest first", {10, 11, 12, 13, 14}, 10, {14, 11, 13, 10, 12}},
      {"cut to the limit", {10, 11, 12, 13, 14}, 2, {14, 11}},
      {"candidates narrow the set", {12, 10}, 10, {10, 12}},
      {"ids without a vector give no hit", {99, 12, 100}, 10, {12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = search_subtitle_embeddings(path_, tilted(0.0f), c.candidates, c.limit);
    ASSERT_TRUE(found) << found.error().message;
    std::vector<std::int64_t> ids;
    for (const SubtitleSearchHit& hit : *found) ids.push_back(hit.segment_id);
    EXPECT_EQ(ids, c.expected);
  }
  auto exact = search_subtitle_embeddings(path_, tilted(0.0f), std::vector<std::int64_t>{14, 12}, 10);
  ASSERT_TRUE(exact) << exact.error().message;
  ASSERT_EQ(exact->size(), 2u);
  EXPECT_FLOAT_EQ((*exact)[0].distance, 0.0f);
  EXPECT_NEAR((*exact)[1].distance, 1.0f - 1.0f / std::sqrt(5.0f), 1e-6f);
}

TEST_F(SubtitleEmbeddingStore, SearchMergesChunksAndKeepsChunkOrderOnTies) {
  // 1,000 lines, the later the nearer, so the ten nearest all sit in the last chunk (200 ids); lines
  // 1..3 and 1001..1003 share one far vector.
  std::vector<SubtitleEmbeddingEntry> entries;
  for (std::int64_t id = 1; id <= 1000; ++id) {
    entries.push_back({tilted(static_cast<float>(1000 - id) / 100.0f + 0.5f), id});
  }
  for (std::int64_t id = 1001; id <= 1003; ++id) entries.push_back({tilted(20.0f), id});
  for (std::int64_t id = 1; id <= 3; ++id) entries[static_cast<std::size_t>(id - 1)].embedding = tilted(20.0f);
  replace_or_fail(entries);

  std::vector<std::int64_t> candidates(1000);
  std::iota(candidates.begin(), candidates.end(), 1);
  auto nearest = search_subtitle_embeddings(path_, tilted(0.0f), candidates, 10);
  ASSERT_TRUE(nearest) << nearest.error().message;
  std::vector<std::int64_t> ids;
  for (const SubtitleSearchHit& hit : *nearest) ids.push_back(hit.segment_id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1000, 999, 998, 997, 996, 995, 994, 993, 992, 991}));

  // Ties across chunks: 1001 (first chunk) and 1 (second chunk) lie at the same distance; the first
  // chunk's hit stays first although its id is larger.
  std::vector<std::int64_t> tied = {1001};
  for (std::int64_t id = 4; id <= 402; ++id) tied.push_back(id);
  tied.push_back(1);
  auto ties = search_subtitle_embeddings(path_, tilted(20.0f), tied, 2);
  ASSERT_TRUE(ties) << ties.error().message;
  ids.clear();
  for (const SubtitleSearchHit& hit : *ties) ids.push_back(hit.segment_id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1001, 1}));
  for (const SubtitleSearchHit& hit : *ties) EXPECT_EQ(hit.distance, (*ties)[0].distance);
}

}  // namespace
}  // namespace veltra::models
