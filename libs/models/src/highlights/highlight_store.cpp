// Highlight rows of a workspace database (see the header for the invariants).
#include "veltra/models/highlights/highlight_store.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kFindSourceMediaSql =
    "SELECT media_files.id, media_files.file_name, media_files.duration_ms, NULL, media_files.summary, '', '' "
    "FROM media_files WHERE media_files.file_path = ? LIMIT 1";

constexpr std::string_view kDeleteAutomaticSql =
    "DELETE FROM highlights WHERE video_id = ? AND source IN ('auto', 'llm')";

constexpr std::string_view kInsertHighlightSql =
    "INSERT INTO highlights (video_id, start_time, end_time, score, highlight_type, title, reason, content_score, "
    "emotion_score, audio_score, visual_score, novelty_score, context_score, social_score, reaction_score, source, "
    "selected) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

constexpr std::string_view kListVideoHighlightsSql =
    "SELECT id, start_time, end_time, score, highlight_type, title, reason, content_score, emotion_score, "
    "audio_score, visual_score, novelty_score, context_score, social_score, reaction_score, source "
    "FROM highlights WHERE video_id = ? AND source IN ('auto', 'llm') AND selected = 1 "
    "ORDER BY start_time, end_time, id";

constexpr std::string_view kListHighlightFilesSql =
    "SELECT media_files.id AS media_file_id, "
    "COALESCE(relative_path.metadata_value, media_files.file_name) AS relative_path, "
    "media_files.file_name AS file_name, highlights.id AS id, media_files.file_path AS file_path, "
    "highlights.start_time AS start_time, highlights.end_time AS end_time, highlights.score AS score, "
    "highlights.highlight_type AS highlight_type, highlights.title AS title, highlights.reason AS reason, "
    "highlights.content_score AS content_score, highlights.emotion_score AS emotion_score, "
    "highlights.audio_score AS audio_score, highlights.visual_score AS visual_score, "
    "highlights.novelty_score AS novelty_score, highlights.context_score AS context_score, "
    "highlights.social_score AS social_score, highlights.reaction_score AS reaction_score, "
    "highlights.source AS source "
    "FROM highlights JOIN media_files ON media_files.id = highlights.video_id "
    "LEFT JOIN media_file_metadata AS relative_path "
    "ON relative_path.media_file_id = media_files.id AND relative_path.metadata_key = 'relative_path' "
    "WHERE media_files.project_space_id = ? AND highlights.source IN ('auto', 'llm') AND highlights.selected = 1 "
    "ORDER BY relative_path COLLATE NOCASE, media_files.id, highlights.start_time, highlights.id";

std::unexpected<base::Error> fail_database(const std::filesystem::path& database_path, std::string_view error) {
  return base::fail(open_sqlite_database_error(database_path, error));
}

std::unexpected<base::Error> fail_database(const std::filesystem::path& database_path, const base::Error& error) {
  return fail_database(database_path, error.message);
}

double clamp_score(double score) { return std::clamp(score, 0.0, 1.0); }

// The first highlight with a non-finite bound, described; none when all are finite.
std::optional<std::string> find_non_finite_highlight(std::span<const NewHighlight> highlights) {
  for (std::size_t i = 0; i < highlights.size(); ++i) {
    const NewHighlight& highlight = highlights[i];
    if (std::isfinite(highlight.start_time) && std::isfinite(highlight.end_time)) continue;
    return fmt::format("highlight {} must have finite start and end times (start {}, end {})", i,
                       highlight.start_time, highlight.end_time);
  }
  return std::nullopt;
}

}  // namespace

base::Result<HighlightRow> decode_highlight_row(const base::Row& row) {
  HighlightRow highlight;
  auto read = [&row](std::string_view column, auto& field) -> base::Result<void> {
    auto value = row.get<std::remove_reference_t<decltype(field)>>(column);
    if (!value) return std::unexpected(value.error());
    field = std::move(*value);
    return {};
  };
  for (auto ok : {read("id", highlight.id), read("start_time", highlight.start_time),
                  read("end_time", highlight.end_time), read("score", highlight.score),
                  read("highlight_type", highlight.highlight_type), read("title", highlight.title),
                  read("reason", highlight.reason), read("content_score", highlight.content_score),
                  read("emotion_score", highlight.emotion_score), read("audio_score", highlight.audio_score),
                  read("visual_score", highlight.visual_score), read("novelty_score", highlight.novelty_score),
                  read("context_score", highlight.context_score), read("social_score", highlight.social_score),
                  read("reaction_score", highlight.reaction_score), read("source", highlight.source)}) {
    if (!ok) return std::unexpected(ok.error());
  }
  return highlight;
}

base::Result<HighlightFileRow> decode_highlight_file_row(const base::Row& row) {
  auto highlight = decode_highlight_row(row);
  if (!highlight) return std::unexpected(highlight.error());
  auto media_file_id = row.get<std::int64_t>("media_file_id");
  if (!media_file_id) return std::unexpected(media_file_id.error());
  auto relative_path = row.get<std::string>("relative_path");
  if (!relative_path) return std::unexpected(relative_path.error());
  auto file_name = row.get<std::string>("file_name");
  if (!file_name) return std::unexpected(file_name.error());
  auto file_path = row.get<std::string>("file_path");
  if (!file_path) return std::unexpected(file_path.error());
  return HighlightFileRow{*media_file_id, std::move(*relative_path), std::move(*file_name), std::move(*file_path),
                          std::move(*highlight)};
}

namespace {

base::Result<HighlightSourceMedia> read_source_media(const base::Row& row) {
  auto columns = row.columns<std::int64_t, std::string, std::optional<std::int64_t>, std::optional<std::string>,
                             std::optional<std::string>, std::string, std::string>();
  if (!columns) return std::unexpected(columns.error());
  auto& [id, file_name, duration_ms, absent, summary, empty_a, empty_b] = *columns;
  return HighlightSourceMedia{id, std::move(file_name), duration_ms, std::move(summary)};
}

// Deletes the file's automatic highlights and inserts `highlights`, on an open transaction.
base::Result<void> write_highlights(base::Connection& connection, std::int64_t video_id,
                                    std::span<const NewHighlight> highlights) {
  if (auto cleared = connection.execute(kDeleteAutomaticSql, video_id); !cleared) return cleared;
  auto insert = connection.prepare(kInsertHighlightSql);
  if (!insert) return std::unexpected(insert.error());
  for (const NewHighlight& h : highlights) {
    auto inserted = insert
                        ->bind_all(video_id, h.start_time, h.end_time, clamp_score(h.score), h.highlight_type, h.title,
                                   h.reason, clamp_score(h.content_score), clamp_score(h.emotion_score),
                                   clamp_score(h.audio_score), clamp_score(h.visual_score),
                                   clamp_score(h.novelty_score), clamp_score(h.context_score),
                                   clamp_score(h.social_score), clamp_score(h.reaction_score), h.source,
                                   h.selected ? 1 : 0)
                        .run();
    if (!inserted) return inserted;
  }
  return {};
}

}  // namespace

std::string open_sqlite_database_error(const std::filesystem::path& database_path, std::string_view error) {
  const std::string path = database_path.string();
  return base::translate_with_args("rust.index.error.open_sqlite_database_failed", std::nullopt,
                                   {{"path", path}, {"error", error}});
}

base::Result<base::Connection> open_highlights_database(const std::filesystem::path& database_path) {
  auto prepared = base::prepare_database(database_path, base::MAIN_SCHEMA_SQL);
  if (!prepared) return fail_database(database_path, prepared.error());
  auto connection = base::Connection::open(database_path, {.create_if_missing = true});
  if (!connection) return fail_database(database_path, connection.error());
  return std::move(*connection);
}

base::Result<std::optional<HighlightSourceMedia>> find_highlight_source_media(const std::filesystem::path& database_path,
                                                                             std::string_view media_file_path) {
  auto connection = open_highlights_database(database_path);
  if (!connection) return std::unexpected(connection.error());
  auto statement = connection->prepare(kFindSourceMediaSql);
  if (!statement) return fail_database(database_path, statement.error());
  auto media = statement->bind_all(media_file_path).fetch_optional(read_source_media);
  if (!media) return fail_database(database_path, media.error());
  return std::move(*media);
}

base::Result<void> save_llm_highlights(const std::filesystem::path& database_path, std::int64_t video_id,
                                       std::span<const NewHighlight> highlights) {
  if (auto refusal = find_non_finite_highlight(highlights)) return fail_database(database_path, *refusal);
  auto connection = open_highlights_database(database_path);
  if (!connection) return std::unexpected(connection.error());
  auto transaction = connection->begin(base::TransactionKind::immediate);
  if (!transaction) return fail_database(database_path, transaction.error());
  if (auto written = write_highlights(*connection, video_id, highlights); !written) {
    return fail_database(database_path, written.error());
  }
  if (auto committed = transaction->commit(); !committed) return fail_database(database_path, committed.error());
  return {};
}

base::Result<std::vector<HighlightRow>> list_video_highlights(const std::filesystem::path& database_path,
                                                              std::int64_t video_id) {
  auto connection = open_highlights_database(database_path);
  if (!connection) return std::unexpected(connection.error());
  auto statement = connection->prepare(kListVideoHighlightsSql);
  if (!statement) return fail_database(database_path, statement.error());
  auto rows = statement->bind_all(video_id).fetch_all(decode_highlight_row);
  if (!rows) return fail_database(database_path, rows.error());
  return std::move(*rows);
}

base::Result<std::vector<HighlightFileRow>> list_highlight_files(const std::filesystem::path& database_path,
                                                                 std::int64_t project_space_id) {
  auto connection = open_highlights_database(database_path);
  if (!connection) return std::unexpected(connection.error());
  auto statement = connection->prepare(kListHighlightFilesSql);
  if (!statement) return fail_database(database_path, statement.error());
  auto rows = statement->bind_all(project_space_id).fetch_all(decode_highlight_file_row);
  if (!rows) return fail_database(database_path, rows.error());
  return std::move(*rows);
}

base::Result<std::uint64_t> delete_video_highlights(const std::filesystem::path& database_path, std::int64_t video_id,
                                                    std::span<const std::int64_t> ids) {
  if (ids.empty()) return 0;
  auto connection = open_highlights_database(database_path);
  if (!connection) return std::unexpected(connection.error());
  std::string sql = "DELETE FROM highlights WHERE video_id = ? AND source IN ('auto', 'llm') AND id IN (";
  for (std::size_t i = 0; i < ids.size(); ++i) sql += i == 0 ? "?" : ",?";
  sql += ")";
  auto statement = connection->prepare(sql);
  if (!statement) return fail_database(database_path, statement.error());
  statement->bind(1, video_id);
  for (std::size_t i = 0; i < ids.size(); ++i) statement->bind(static_cast<int>(i) + 2, ids[i]);
  if (auto ran = statement->run(); !ran) return fail_database(database_path, ran.error());
  return static_cast<std::uint64_t>(connection->changes());
}

}  // namespace veltra::models
