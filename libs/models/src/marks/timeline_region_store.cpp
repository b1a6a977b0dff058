// Timeline regions of a workspace database (see the header for the invariants).
#include "veltra/models/marks/timeline_region_store.hpp"

#include <algorithm>
#include <utility>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/models/marks/transcript_mark_store.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kLoadRegionsSql =
    "SELECT region_type, region_id, start_ms, end_ms FROM transcript_timeline_region_times WHERE transcript_id = ? "
    "ORDER BY region_type ASC, start_ms ASC, end_ms ASC, region_id ASC";

constexpr std::string_view kClearRegionsSql = "DELETE FROM transcript_timeline_region_times WHERE transcript_id = ?";

// No conflict clause: a type and id given twice in one set fails the replacement.
constexpr std::string_view kInsertRegionSql =
    "INSERT INTO transcript_timeline_region_times "
    "(transcript_id, region_type, region_id, start_ms, end_ms, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)";

std::unexpected<base::Error> fail_marks(std::string_view word, const base::Error& error) {
  return base::fail(transcript_marks_error(word, error.message));
}

bool is_valid_region(const TranscriptTimelineRegionTime& region) {
  return (region.region_type == "deleted" || region.region_type == "highlighted") &&
         !base::trim_white_space(region.region_id).empty() && region.start_ms >= 0 && region.end_ms > region.start_ms;
}

}  // namespace

base::Result<TranscriptTimelineRegionTime> decode_timeline_region_row(const base::Row& row) {
  auto region_type = row.get<std::string>("region_type");
  if (!region_type) return std::unexpected(region_type.error());
  auto region_id = row.get<std::string>("region_id");
  if (!region_id) return std::unexpected(region_id.error());
  auto start_ms = row.get<std::int32_t>("start_ms");
  if (!start_ms) return std::unexpected(start_ms.error());
  auto end_ms = row.get<std::int32_t>("end_ms");
  if (!end_ms) return std::unexpected(end_ms.error());
  return TranscriptTimelineRegionTime{std::move(*region_type), std::move(*region_id), *start_ms, *end_ms};
}

base::Result<void> validate_timeline_region_times(std::span<const TranscriptTimelineRegionTime> regions) {
  std::vector<const TranscriptTimelineRegionTime*> ordered;
  ordered.reserve(regions.size());
  for (const TranscriptTimelineRegionTime& region : regions) ordered.push_back(&region);
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto* left, const auto* right) {
    if (left->start_ms != right->start_ms) return left->start_ms < right->start_ms;
    return left->end_ms < right->end_ms;
  });

  const TranscriptTimelineRegionTime* previous = nullptr;
  for (const TranscriptTimelineRegionTime* region : ordered) {
    if (!is_valid_region(*region)) return base::fail(base::translate("rust.transcript_marks.error.invalid_timeline_region"));
    if (previous != nullptr && region->start_ms < previous->end_ms) {
      return base::fail(base::translate("rust.transcript_marks.error.overlapping_timeline_regions"));
    }
    previous = region;
  }
  return {};
}

base::Result<std::vector<TranscriptTimelineRegionTime>> load_timeline_region_times(base::Connection& connection,
                                                                                   std::int64_t transcript_id) {
  auto statement = connection.prepare(kLoadRegionsSql);
  if (!statement) return fail_marks("load_timeline_regions", statement.error());
  auto regions = statement->bind_all(transcript_id).fetch_all(decode_timeline_region_row);
  if (!regions) return fail_marks("load_timeline_regions", regions.error());
  return std::move(*regions);
}

base::Result<void> replace_timeline_region_times(base::Connection& connection, std::int64_t transcript_id,
                                                 std::span<const TranscriptTimelineRegionTime> regions) {
  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return fail_marks("open_timeline_regions_transaction", transaction.error());

  if (auto cleared = connection.execute(kClearRegionsSql, transcript_id); !cleared) {
    return fail_marks("clear_timeline_regions", cleared.error());
  }

  const std::int64_t stamp = base::unix_timestamp_secs();
  auto insert = connection.prepare(kInsertRegionSql);
  if (!insert) return fail_marks("persist_timeline_region", insert.error());
  for (const TranscriptTimelineRegionTime& region : regions) {
    auto inserted = insert
                        ->bind_all(transcript_id, region.region_type, region.region_id, region.start_ms,
                                   region.end_ms, stamp, stamp)
                        .run();
    if (!inserted) return fail_marks("persist_timeline_region", inserted.error());
  }

  if (auto touched = touch_transcript_updated_at(connection, transcript_id, stamp); !touched) {
    return std::unexpected(touched.error());
  }
  if (auto committed = transaction->commit(); !committed) {
    return fail_marks("commit_timeline_regions_transaction", committed.error());
  }
  return {};
}

}  // namespace veltra::models
