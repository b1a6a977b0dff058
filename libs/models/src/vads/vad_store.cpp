// Voice-activity rows of a workspace database (see the header for the invariants).
#include "veltra/models/vads/vad_store.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/json/record.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kDeleteVadsSql = "DELETE FROM vads WHERE video_id = ?";

constexpr std::string_view kInsertVadSql =
    "INSERT INTO vads (video_id, transcript_id, segment_index, start_time, end_time, confidence, channel_index, "
    "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

constexpr std::string_view kListVadsSql =
    "SELECT id, video_id, segment_index, start_time, end_time, speaker_id, confidence, channel_index, emotion, "
    "emotion_confidence, valence, arousal, dominance FROM vads WHERE video_id = ? "
    "ORDER BY segment_index ASC, id ASC";

constexpr std::string_view kFindVadIdsSql =
    "SELECT id FROM vads WHERE transcript_id = ? AND start_time < ? AND end_time > ? "
    "ORDER BY segment_index ASC, id ASC";

// The lines of every transcript of one media file, with their times in milliseconds.
constexpr std::string_view kFileSegmentsSql =
    "SELECT transcript_segments.id, transcript_segments.start_ms, transcript_segments.end_ms "
    "FROM transcript_segments JOIN transcripts ON transcripts.id = transcript_segments.transcript_id "
    "WHERE transcripts.media_file_id = ? ORDER BY transcript_segments.id";

constexpr std::string_view kUpdateSegmentVadIdsSql = "UPDATE transcript_segments SET vad_ids = ? WHERE id = ?";

constexpr std::string_view kAttachTranscriptSql = "UPDATE vads SET transcript_id = ? WHERE video_id = ?";

constexpr std::string_view kStartFailed = "rust.vad.error.start_replacement_failed";
constexpr std::string_view kClearFailed = "rust.vad.error.clear_failed";
constexpr std::string_view kInsertFailed = "rust.vad.error.insert_failed";
constexpr std::string_view kCommitFailed = "rust.vad.error.commit_replacement_failed";
constexpr std::string_view kQueryFailed = "rust.vad.error.query_failed";
constexpr std::string_view kUpdateTranscriptFailed = "rust.vad.error.update_transcript_failed";

std::unexpected<base::Error> fail_vad(std::string_view key, const base::Error& error) {
  return base::fail(vad_error(key, error.message));
}

std::unexpected<base::Error> fail_vad(std::string_view key, std::string_view detail) {
  return base::fail(vad_error(key, detail));
}

// The first region with a non-finite bound, as the localised refusal; none when all are finite.
std::optional<std::string> find_non_finite_region(std::span<const VadSegment> regions) {
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const VadSegment& region = regions[i];
    if (std::isfinite(region.start) && std::isfinite(region.end)) continue;
    const std::string index = std::to_string(i);
    const std::string start = fmt::format("{}", region.start);
    const std::string end = fmt::format("{}", region.end);
    return base::translate_with_args("rust.vad.error.invalid_time", std::nullopt,
                                     {{"index", index}, {"start", start}, {"end", end}});
  }
  return std::nullopt;
}

struct SegmentTimes {
  std::int64_t id = 0;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
};

// Rewrites `vad_ids` of every line of the transcripts of `video_id` from the file's current regions,
// with the overlap rule of `vads_in_window`. Errors: the raw SQLite error.
base::Result<void> recompute_segment_vad_ids(base::Connection& connection, std::int64_t video_id) {
  auto regions = list_video_vads(connection, video_id);
  if (!regions) return std::unexpected(regions.error());

  auto select = connection.prepare(kFileSegmentsSql);
  if (!select) return std::unexpected(select.error());
  auto segments = select->bind_all(video_id).fetch_all([](const base::Row& row) -> base::Result<SegmentTimes> {
    auto columns = row.columns<std::int64_t, std::int64_t, std::int64_t>();
    if (!columns) return std::unexpected(columns.error());
    auto [id, start_ms, end_ms] = *columns;
    return SegmentTimes{id, start_ms, end_ms};
  });
  if (!segments) return std::unexpected(segments.error());

  auto update = connection.prepare(kUpdateSegmentVadIdsSql);
  if (!update) return std::unexpected(update.error());
  for (const SegmentTimes& segment : *segments) {
    const std::vector<std::int64_t> ids = vads_in_window(
        *regions, static_cast<double>(segment.start_ms) / 1000.0, static_cast<double>(segment.end_ms) / 1000.0);
    if (auto ran = update->bind_all(base::write_json(ids), segment.id).run(); !ran) return std::unexpected(ran.error());
  }
  return {};
}

base::Result<VadRecord> read_vad_record(const base::Row& row) {
  auto columns = row.columns<std::int64_t, std::int64_t, std::int32_t, double, double, std::optional<std::int64_t>,
                             std::optional<double>, std::optional<std::int32_t>, std::optional<std::string>,
                             std::optional<double>, std::optional<double>, std::optional<double>,
                             std::optional<double>>();
  if (!columns) return std::unexpected(columns.error());
  auto& [id, video_id, segment_index, start_time, end_time, speaker_id, confidence, channel_index, emotion,
         emotion_confidence, valence, arousal, dominance] = *columns;
  return VadRecord{id,         video_id,      segment_index,      start_time, end_time,
                   speaker_id, confidence,    channel_index,      std::move(emotion),
                   emotion_confidence, valence, arousal, dominance};
}

}  // namespace

std::string vad_error(std::string_view key, std::string_view error) {
  return base::translate_with_args(key, std::nullopt, {{"error", error}});
}

base::Result<void> replace_video_vads(base::Connection& connection, std::span<const VadSegment> regions,
                                      std::int64_t video_id, std::int64_t created_at) {
  if (auto refusal = find_non_finite_region(regions)) return base::fail(std::move(*refusal));
  if (regions.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return fail_vad(kInsertFailed, fmt::format("{} regions exceed the 32-bit segment index", regions.size()));
  }

  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return fail_vad(kStartFailed, transaction.error());

  if (auto cleared = connection.execute(kDeleteVadsSql, video_id); !cleared) return fail_vad(kClearFailed, cleared.error());

  auto insert = connection.prepare(kInsertVadSql);
  if (!insert) return fail_vad(kInsertFailed, insert.error());
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const auto segment_index = static_cast<std::int32_t>(i);
    auto inserted = insert
                        ->bind_all(video_id, std::nullopt, segment_index, regions[i].start, regions[i].end,
                                   std::nullopt, std::nullopt, created_at)
                        .run();
    if (!inserted) return fail_vad(kInsertFailed, inserted.error());
  }

  if (auto recomputed = recompute_segment_vad_ids(connection, video_id); !recomputed) {
    return fail_vad(kUpdateTranscriptFailed, recomputed.error());
  }

  if (auto committed = transaction->commit(); !committed) return fail_vad(kCommitFailed, committed.error());
  return {};
}

base::Result<std::vector<VadRecord>> list_video_vads(base::Connection& connection, std::int64_t video_id) {
  auto statement = connection.prepare(kListVadsSql);
  if (!statement) return fail_vad(kQueryFailed, statement.error());
  auto records = statement->bind_all(video_id).fetch_all(read_vad_record);
  if (!records) return fail_vad(kQueryFailed, records.error());
  return std::move(*records);
}

base::Result<std::vector<std::int64_t>> find_vad_ids_in_range(base::Connection& connection,
                                                              std::int64_t transcript_id, std::int64_t start_ms,
                                                              std::int64_t end_ms) {
  if (transcript_id <= 0 || start_ms < 0 || end_ms <= start_ms) {
    return base::fail(base::translate("rust.vad.error.invalid_id"));
  }
  const double end_seconds = static_cast<double>(end_ms) / 1000.0;
  const double start_seconds = static_cast<double>(start_ms) / 1000.0;
  auto statement = connection.prepare(kFindVadIdsSql);
  if (!statement) return fail_vad(kQueryFailed, statement.error());
  auto ids = statement->bind_all(transcript_id, end_seconds, start_seconds).fetch_all([](const base::Row& row) {
    return row.get<std::int64_t>(0);
  });
  if (!ids) return fail_vad(kQueryFailed, ids.error());
  return std::move(*ids);
}

std::vector<std::int64_t> vads_in_window(std::span<const VadRecord> records, double window_start,
                                         double window_end) {
  std::vector<std::int64_t> ids;
  if (!std::isfinite(window_start) || !std::isfinite(window_end) || !(window_start < window_end)) return ids;
  for (const VadRecord& record : records) {
    if (record.start_time < window_end && record.end_time > window_start) ids.push_back(record.id);
  }
  return ids;
}

base::Result<std::int64_t> attach_video_vads_to_transcript(base::Connection& connection, std::int64_t video_id,
                                                           std::int64_t transcript_id) {
  auto updated = connection.execute(kAttachTranscriptSql, transcript_id, video_id);
  if (!updated) return fail_vad(kUpdateTranscriptFailed, updated.error());
  const std::int64_t changed = connection.changes();
  if (changed == 0) {
    return fail_vad(kUpdateTranscriptFailed, fmt::format("media file {} has no voice segments", video_id));
  }
  return changed;
}

}  // namespace veltra::models
