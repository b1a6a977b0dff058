// Deleted gaps of a workspace database (see the header for the invariants).
#include "veltra/models/marks/deleted_gap_store.hpp"

#include <utility>

#include "veltra/base/time/clock.hpp"
#include "veltra/models/marks/transcript_mark_store.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kLoadGapKeysSql =
    "SELECT gap_key FROM transcript_deleted_gaps WHERE transcript_id = ? ORDER BY id ASC";

constexpr std::string_view kUpsertGapSql =
    "INSERT INTO transcript_deleted_gaps (transcript_id, gap_key, created_at, updated_at) VALUES (?, ?, ?, ?) "
    "ON CONFLICT(transcript_id, gap_key) DO UPDATE SET updated_at = excluded.updated_at";

constexpr std::string_view kDeleteGapSql = "DELETE FROM transcript_deleted_gaps WHERE transcript_id = ? AND gap_key = ?";

std::unexpected<base::Error> fail_marks(std::string_view word, const base::Error& error) {
  return base::fail(transcript_marks_error(word, error.message));
}

enum class GapWrite { persist, remove };

// Stores or removes each key of `gap_keys` inside one transaction, then stamps the transcript and
// commits.
base::Result<void> write_gap_keys(base::Connection& connection, GapWrite write, std::int64_t transcript_id,
                                  std::span<const std::string> gap_keys) {
  const bool persist = write == GapWrite::persist;
  const std::string_view step_word = persist ? "persist_deleted_gap" : "delete_deleted_gap";
  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return fail_marks("open_deleted_gaps_transaction", transaction.error());
  const std::int64_t stamp = base::unix_timestamp_secs();

  auto statement = connection.prepare(persist ? kUpsertGapSql : kDeleteGapSql);
  if (!statement) return fail_marks(step_word, statement.error());
  for (const std::string& key : gap_keys) {
    if (persist) {
      statement->bind_all(transcript_id, key, stamp, stamp);
    } else {
      statement->bind_all(transcript_id, key);
    }
    if (auto ran = statement->run(); !ran) return fail_marks(step_word, ran.error());
  }

  if (auto touched = touch_transcript_updated_at(connection, transcript_id, stamp); !touched) {
    return std::unexpected(touched.error());
  }
  if (auto committed = transaction->commit(); !committed) {
    return fail_marks("commit_deleted_gaps_transaction", committed.error());
  }
  return {};
}

}  // namespace

base::Result<std::vector<std::string>> load_deleted_gap_keys(base::Connection& connection, std::int64_t transcript_id) {
  auto statement = connection.prepare(kLoadGapKeysSql);
  if (!statement) return fail_marks("load_deleted_gaps", statement.error());
  auto keys = statement->bind_all(transcript_id).fetch_all([](const base::Row& row) { return row.get<std::string>(0); });
  if (!keys) return fail_marks("load_deleted_gaps", keys.error());
  return std::move(*keys);
}

base::Result<void> persist_deleted_gaps(base::Connection& connection, std::int64_t transcript_id,
                                        std::span<const std::string> gap_keys) {
  if (gap_keys.empty()) return {};
  return write_gap_keys(connection, GapWrite::persist, transcript_id, gap_keys);
}

base::Result<void> delete_deleted_gaps(base::Connection& connection, std::int64_t transcript_id,
                                       std::span<const std::string> gap_keys) {
  if (gap_keys.empty()) return {};
  return write_gap_keys(connection, GapWrite::remove, transcript_id, gap_keys);
}

}  // namespace veltra::models
