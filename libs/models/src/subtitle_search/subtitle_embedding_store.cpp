// Subtitle vectors of a workspace vector database (see the header for the invariants).
#include "veltra/models/subtitle_search/subtitle_embedding_store.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <string>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/sqlite/sqlite_vec_extension.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kDeleteEmbeddingSql = "DELETE FROM subtitle_embeddings_gemma WHERE rowid = ?";
constexpr std::string_view kInsertEmbeddingSql = "INSERT INTO subtitle_embeddings_gemma(rowid, embedding) VALUES (?, ?)";

constexpr std::string_view kInvalidSearchRequest = "invalid subtitle embedding search request";

bool is_valid_embedding(std::span<const float> embedding) {
  return embedding.size() == kSubtitleEmbeddingDimension &&
         std::all_of(embedding.begin(), embedding.end(), [](float value) { return std::isfinite(value); });
}

// The ranking statement for a chunk of `count` candidate ids: query vector, the ids, then the limit.
std::string search_chunk_sql(std::size_t count) {
  std::string sql =
      "SELECT rowid, vec_distance_cosine(embedding, ?) AS distance FROM subtitle_embeddings_gemma WHERE rowid IN (";
  for (std::size_t i = 0; i < count; ++i) sql += i == 0 ? "?" : ", ?";
  sql += ") ORDER BY distance LIMIT ?";
  return sql;
}

}  // namespace

base::Result<void> validate_subtitle_embeddings(std::span<const SubtitleEmbeddingEntry> entries) {
  for (const SubtitleEmbeddingEntry& entry : entries) {
    if (entry.segment_id < 1) return base::fail("transcript segment id must be greater than zero");
    if (!is_valid_embedding(entry.embedding)) {
      return base::fail(fmt::format("subtitle embedding must contain {} finite values", kSubtitleEmbeddingDimension));
    }
  }
  return {};
}

base::Result<void> delete_subtitle_embeddings(base::Connection& vector_db, std::span<const std::int64_t> segment_ids) {
  auto transaction = vector_db.begin(base::TransactionKind::immediate);
  if (!transaction) return std::unexpected(transaction.error());
  auto remove = vector_db.prepare(kDeleteEmbeddingSql);
  if (!remove) return std::unexpected(remove.error());
  for (const std::int64_t id : segment_ids) {
    if (auto removed = remove->bind_all(id).run(); !removed) return std::unexpected(removed.error());
  }
  return transaction->commit();
}

base::Result<std::size_t> replace_subtitle_embeddings(base::Connection& vector_db,
                                                      std::span<const SubtitleEmbeddingEntry> entries) {
  if (auto valid = validate_subtitle_embeddings(entries); !valid) return std::unexpected(valid.error());
  auto transaction = vector_db.begin(base::TransactionKind::immediate);
  if (!transaction) return std::unexpected(transaction.error());
  auto remove = vector_db.prepare(kDeleteEmbeddingSql);
  if (!remove) return std::unexpected(remove.error());
  auto insert = vector_db.prepare(kInsertEmbeddingSql);
  if (!insert) return std::unexpected(insert.error());
  for (const SubtitleEmbeddingEntry& entry : entries) {
    if (auto removed = remove->bind_all(entry.segment_id).run(); !removed) return std::unexpected(removed.error());
    if (auto inserted = insert->bind_all(entry.segment_id, entry.embedding).run(); !inserted) {
      return std::unexpected(inserted.error());
    }
  }
  if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
  return entries.size();
}

base::Result<std::vector<SubtitleSearchHit>> search_subtitle_embeddings(const std::filesystem::path& vector_db_path,
                                                                        std::span<const float> query,
                                                                        std::span<const std::int64_t> candidate_ids,
                                                                        std::uint32_t limit) {
  if (!is_valid_embedding(query) || limit == 0) return base::fail(std::string(kInvalidSearchRequest));
  std::vector<SubtitleSearchHit> hits;
  if (candidate_ids.empty()) return hits;
  if (auto registered = base::ensure_sqlite_vec_extension(); !registered) return std::unexpected(registered.error());
  auto connection = base::Connection::open(vector_db_path);
  if (!connection) return std::unexpected(connection.error());

  for (std::size_t first = 0; first < candidate_ids.size(); first += kSubtitleEmbeddingSearchChunk) {
    const auto chunk = candidate_ids.subspan(first, std::min(kSubtitleEmbeddingSearchChunk, candidate_ids.size() - first));
    auto statement = connection->prepare(search_chunk_sql(chunk.size()));
    if (!statement) return std::unexpected(statement.error());
    int index = 1;
    statement->bind(index++, query);
    for (const std::int64_t id : chunk) statement->bind(index++, id);
    statement->bind(index, limit);
    auto ran = statement->for_each([&hits](const base::Row& row) -> base::Result<void> {
      auto columns = row.columns<std::int64_t, float>();
      if (!columns) return std::unexpected(columns.error());
      hits.push_back(SubtitleSearchHit{std::get<0>(*columns), std::get<1>(*columns)});
      return {};
    });
    if (!ran) return std::unexpected(ran.error());
  }

  std::stable_sort(hits.begin(), hits.end(), [](const SubtitleSearchHit& a, const SubtitleSearchHit& b) {
    return std::strong_order(a.distance, b.distance) < 0;
  });
  if (hits.size() > limit) hits.resize(limit);
  return hits;
}

}  // namespace veltra::models
