// The migration pass and its eleven steps that add or remove single tables and columns; the four
// steps that move data live in legacy_migrations.cpp.
#include "veltra/base/database/schema_migrations.hpp"

#include <array>
#include <string>

#include <fmt/core.h>

#include "database/legacy_migrations.hpp"
#include "veltra/base/logging/log.hpp"

namespace veltra::base {

namespace {

struct ColumnDefinition {
  std::string_view name;
  std::string_view definition;
};

constexpr std::array<ColumnDefinition, 10> visual_detail_columns{{
    {"article", "TEXT NOT NULL DEFAULT ''"},
    {"quotes_json", "TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(quotes_json))"},
    {"conclusions_json", "TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(conclusions_json))"},
    {"questions_json", "TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(questions_json))"},
    {"stats_json", "TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(stats_json))"},
    {"steps_json", "TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(steps_json))"},
    {"comparisons_json", "TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(comparisons_json))"},
    {"risks_json", "TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(risks_json))"},
    {"corrections_json", "TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(corrections_json))"},
    {"resources_json", "TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(resources_json))"},
}};

constexpr std::array<ColumnDefinition, 13> shot_columns{{
    {"segment_source", "TEXT NOT NULL DEFAULT 'scene'"},
    {"asr_text", "TEXT"},
    {"is_highlighted", "INTEGER NOT NULL DEFAULT 0 CHECK (is_highlighted IN (0, 1))"},
    {"summary", "TEXT"},
    {"scene_primary", "TEXT"},
    {"primary_subject_type", "TEXT"},
    {"primary_action", "TEXT"},
    {"primary_emotion", "TEXT"},
    {"people_count", "INTEGER DEFAULT 0"},
    {"shot_size", "TEXT"},
    {"ocr_text", "TEXT"},
    {"schema_version", "TEXT"},
    {"visual_model", "TEXT"},
}};

constexpr std::array<std::string_view, 7> retired_shot_columns{
    "description", "narrative_role", "subject_count", "camera_angle", "camera_view", "tags_text", "content_type",
};

// The texts with which one single-column step reports its failures.
struct ColumnStepTexts {
  std::string_view inspect_table;  // the table check
  std::string inspect_column;      // the column check
  std::string change_column;       // the ALTER
};

// Table check, column check and, when the column is missing, ADD COLUMN.
Result<void> add_column_if_missing(Connection& connection, std::string_view table, const ColumnDefinition& column,
                                   const ColumnStepTexts& texts) {
  auto has_table = table_exists(connection, table);
  if (!has_table) return fail_with(texts.inspect_table, has_table.error());
  if (!*has_table) return {};
  auto has_column = column_exists(connection, table, column.name);
  if (!has_column) return fail_with(texts.inspect_column, has_column.error());
  if (*has_column) return {};
  if (auto added = add_column(connection, table, column.name, column.definition); !added) {
    return fail_with(texts.change_column, added.error());
  }
  return {};
}

// Steps 2 and 3: reads the columns of video_notes and adds `column` as TEXT when it is missing.
Result<void> add_video_notes_column(Connection& connection, std::string_view column, std::string_view add_error) {
  auto statement = connection.prepare("SELECT name FROM pragma_table_info('video_notes')");
  if (!statement) return fail_with("Failed to inspect video notes schema: ", statement.error());
  auto names = statement->fetch_all([](const Row& row) { return row.get<std::string>(0); });
  if (!names) return fail_with("Failed to inspect video notes schema: ", names.error());
  if (names->empty()) return {};
  for (const std::string& name : *names) {
    if (name == column) return {};
  }
  if (auto added = add_column(connection, "video_notes", column, "TEXT"); !added) {
    return fail_with(add_error, added.error());
  }
  return {};
}

Result<void> add_visual_detail_columns(Connection& connection) {
  constexpr std::string_view table = "video_note_visual_details";
  auto has_table = table_exists(connection, table);
  if (!has_table) return fail_with("Failed to inspect video note visual details table: ", has_table.error());
  if (!*has_table) return {};
  for (const ColumnDefinition& column : visual_detail_columns) {
    auto has_column = column_exists(connection, table, column.name);
    if (!has_column) {
      return fail_with(fmt::format("Failed to inspect video_note_visual_details.{}: ", column.name),
                       has_column.error());
    }
    if (*has_column) continue;
    if (auto added = add_column(connection, table, column.name, column.definition); !added) {
      return fail_with(fmt::format("Failed to add video_note_visual_details.{}: ", column.name), added.error());
    }
  }
  return {};
}

Result<void> drop_retired_shot_tables(Connection& connection) {
  auto dropped = connection.execute_script(
      "DROP TABLE IF EXISTS shot_actions;"
      "DROP TABLE IF EXISTS shot_objects;"
      "DROP TABLE IF EXISTS shot_subjects;");
  if (!dropped) return fail_with("Failed to remove deprecated shot understanding tables: ", dropped.error());
  return {};
}

Result<void> add_shot_columns(Connection& connection) {
  auto has_table = table_exists(connection, "shots");
  if (!has_table) return fail_with("Failed to inspect shots table: ", has_table.error());
  if (!*has_table) return {};
  for (const ColumnDefinition& column : shot_columns) {
    auto has_column = column_exists(connection, "shots", column.name);
    if (!has_column) return fail_with(fmt::format("Failed to inspect shots.{} column: ", column.name), has_column.error());
    if (*has_column) continue;
    if (auto added = add_column(connection, "shots", column.name, column.definition); !added) {
      return fail_with(fmt::format("Failed to add shots.{} column: ", column.name), added.error());
    }
  }
  return {};
}

Result<void> drop_shot_visual_json(Connection& connection) {
  auto has_table = table_exists(connection, "shots");
  if (!has_table) return fail_with("Failed to inspect shots table: ", has_table.error());
  if (!*has_table) return {};
  auto has_column = column_exists(connection, "shots", "visual_json");
  if (!has_column) return fail_with("Failed to inspect shots.visual_json column: ", has_column.error());
  if (!*has_column) return {};
  if (auto dropped = drop_column(connection, "shots", "visual_json"); !dropped) {
    return fail_with("Failed to remove shots.visual_json column: ", dropped.error());
  }
  return {};
}

Result<void> drop_retired_shot_columns(Connection& connection) {
  auto has_table = table_exists(connection, "shots");
  if (!has_table) return fail_with("Failed to inspect shots table: ", has_table.error());
  if (!*has_table) return {};
  for (std::string_view column : retired_shot_columns) {
    auto has_column = column_exists(connection, "shots", column);
    if (!has_column) return fail_with(fmt::format("Failed to inspect shots.{} column: ", column), has_column.error());
    if (!*has_column) continue;
    if (auto dropped = drop_column(connection, "shots", column); !dropped) {
      return fail_with(fmt::format("Failed to remove deprecated shots.{} column: ", column), dropped.error());
    }
  }
  return {};
}

}  // namespace

Result<bool> table_exists(Connection& connection, std::string_view table) {
  auto count = connection.query_value<std::int64_t>(
      "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?", table);
  if (!count) return std::unexpected(count.error());
  return *count > 0;
}

Result<bool> column_exists(Connection& connection, std::string_view table, std::string_view column) {
  auto count =
      connection.query_value<std::int64_t>("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ?", table, column);
  if (!count) return std::unexpected(count.error());
  return *count > 0;
}

Result<void> add_column(Connection& connection, std::string_view table, std::string_view column,
                        std::string_view definition) {
  auto added = connection.execute_script(fmt::format("ALTER TABLE {} ADD COLUMN {} {}", quote_sql_identifier(table),
                                                     quote_sql_identifier(column), definition));
  if (!added && added.error().message.starts_with("duplicate column name")) {
    log::write(log::Level::info, log::kSqlTarget,
            fmt::format("Column {}.{} was added by another connection first", table, column));
    return {};
  }
  return added;
}

Result<void> drop_column(Connection& connection, std::string_view table, std::string_view column) {
  auto dropped = connection.execute_script(
      fmt::format("ALTER TABLE {} DROP COLUMN {}", quote_sql_identifier(table), quote_sql_identifier(column)));
  if (!dropped && dropped.error().message.starts_with("no such column")) {
    log::write(log::Level::info, log::kSqlTarget,
            fmt::format("Column {}.{} was dropped by another connection first", table, column));
    return {};
  }
  return dropped;
}

Result<void> migrate_schema(Connection& connection) {
  using Step = Result<void> (*)(Connection&);
  static constexpr Step steps[] = {
      backfill_chapter_paragraphs,
      [](Connection& c) { return add_video_notes_column(c, "title", "Failed to add video notes title: "); },
      [](Connection& c) { return add_video_notes_column(c, "options_json", "Failed to add video notes options: "); },
      add_visual_detail_columns,
      drop_retired_shot_tables,
      [](Connection& c) {
        return add_column_if_missing(c, "media_files", {"proxy_video_path", "TEXT"},
                                     {"Failed to inspect media_files table: ",
                                      "Failed to inspect media_files.proxy_video_path column: ",
                                      "Failed to add media_files.proxy_video_path column: "});
      },
      migrate_transcript_words,
      [](Connection& c) {
        return add_column_if_missing(
            c, "transcript_segments",
            {"vad_ids", "TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(vad_ids) AND json_type(vad_ids) = 'array')"},
            {"Failed to inspect transcript segments table: ", "Failed to inspect transcript_segments.vad_ids: ",
             "Failed to add transcript_segments.vad_ids: "});
      },
      [](Connection& c) {
        return add_column_if_missing(
            c, "transcript_deleted_text_ranges",
            {"removal_type", "TEXT NOT NULL DEFAULT 'manual' CHECK (removal_type IN ('manual', 'duplicate', 'filler'))"},
            {"Failed to inspect deleted text ranges table: ",
             "Failed to inspect transcript_deleted_text_ranges.removal_type: ",
             "Failed to add transcript_deleted_text_ranges.removal_type: "});
      },
      [](Connection& c) {
        return add_column_if_missing(c, "transcript_highlighted_text_ranges",
                                     {"tag_id", "INTEGER REFERENCES tags(id) ON DELETE SET NULL"},
                                     {"Failed to inspect transcript_highlighted_text_ranges table: ",
                                      "Failed to inspect transcript_highlighted_text_ranges.tag_id column: ",
                                      "Failed to add transcript_highlighted_text_ranges.tag_id column: "});
      },
      migrate_vads_table,
      migrate_keyframe_embeddings,
      add_shot_columns,
      drop_shot_visual_json,
      drop_retired_shot_columns,
  };
  for (Step step : steps) {
    if (auto done = step(connection); !done) return done;
  }
  return {};
}

}  // namespace veltra::base
