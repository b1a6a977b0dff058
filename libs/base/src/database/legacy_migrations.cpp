// The migration steps that move data out of older layouts: chapter paragraphs, word timings, the
// voice-activity table and the keyframe vector table.
//
// Each data move runs in one transaction opened with BEGIN IMMEDIATE and re-inspects the layout once
// it holds the write lock, so a second process migrating the same file at the same time finds the
// work done instead of failing on it. Rows that the current layout refuses are left behind and
// logged rather than failing the move on every preparation for ever.
#include "database/legacy_migrations.hpp"

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "veltra/base/logging/log.hpp"
#include "veltra/base/database/schema_migrations.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::base {

namespace {

// The CREATE statement of the current voice-activity table, taken from the main schema script so
// that the migration and the script can never disagree.
std::string_view create_vads_sql() {
  constexpr std::string_view opening = "CREATE TABLE IF NOT EXISTS vads (";
  constexpr std::string_view closing = "\n);";
  const std::size_t begin = MAIN_SCHEMA_SQL.find(opening);
  const std::size_t end = MAIN_SCHEMA_SQL.find(closing, begin);
  return MAIN_SCHEMA_SQL.substr(begin, end + closing.size() - begin);
}
struct VadsColumn {
  std::string_view name;
  std::string_view definition;
};

constexpr VadsColumn vads_columns[] = {
    {"speaker_id", "INTEGER REFERENCES speakers(id) ON DELETE SET NULL"},
    {"emotion", "TEXT"},
    {"emotion_confidence", "REAL"},
    {"valence", "REAL"},
    {"arousal", "REAL"},
    {"dominance", "REAL"},
};

constexpr std::string_view vads_indexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_vads_video_id ON vads(video_id)",
    "CREATE INDEX IF NOT EXISTS idx_vads_speaker_id ON vads(speaker_id)",
    "CREATE INDEX IF NOT EXISTS idx_vads_emotion ON vads(emotion)",
};

// Copies one legacy row (by rowid) into the current table, converting milliseconds to seconds.
constexpr std::string_view copy_legacy_vads_row_sql =
    "INSERT INTO vads (id, video_id, transcript_id, segment_index, start_time, end_time, confidence, "
    "channel_index, created_at) "
    "SELECT id, media_file_id, transcript_id, segment_index, start_ms / 1000.0, end_ms / 1000.0, confidence, "
    "channel_index, created_at FROM vads_legacy WHERE rowid = ?";
// The same, without the transcript: what deleting the transcript would have done to the row.
constexpr std::string_view copy_legacy_vads_row_without_transcript_sql =
    "INSERT INTO vads (id, video_id, transcript_id, segment_index, start_time, end_time, confidence, "
    "channel_index, created_at) "
    "SELECT id, media_file_id, NULL, segment_index, start_ms / 1000.0, end_ms / 1000.0, confidence, "
    "channel_index, created_at FROM vads_legacy WHERE rowid = ? AND transcript_id IS NOT NULL";

// Whether the file still has the millisecond-based voice-activity layout.
Result<bool> vads_is_legacy(Connection& connection) {
  auto legacy = column_exists(connection, "vads", "start_ms");
  if (!legacy) return fail_with("Failed to inspect legacy vads columns: ", legacy.error());
  return *legacy;
}

// Copies the rows of `vads_legacy` that the current table accepts. A row whose transcript no longer
// exists keeps its other data with the transcript cleared; any other refused row (end before start,
// confidence outside 0 to 1, a repeated segment index, a missing media file) is logged and left out.
Result<void> copy_legacy_vads_rows(Connection& connection) {
  auto rowids = connection.prepare("SELECT rowid FROM vads_legacy ORDER BY rowid");
  if (!rowids) return fail_with("Failed to migrate legacy vads rows: ", rowids.error());
  auto ids = rowids->fetch_all([](const Row& row) { return row.get<std::int64_t>(0); });
  if (!ids) return fail_with("Failed to migrate legacy vads rows: ", ids.error());

  std::size_t copied = 0;
  std::size_t dropped = 0;
  for (std::int64_t rowid : *ids) {
    auto copy = connection.execute(copy_legacy_vads_row_sql, rowid);
    if (copy) {
      ++copied;
      continue;
    }
    if (connection.last_error_code() != SQLITE_CONSTRAINT) {
      return fail_with("Failed to migrate legacy vads rows: ", copy.error());
    }
    auto retry = connection.execute(copy_legacy_vads_row_without_transcript_sql, rowid);
    if (retry && connection.changes() == 1) {
      ++copied;
      log::write(log::Level::warn, log::kSqlTarget,
              fmt::format("Legacy vads row {} was migrated without its transcript, which no longer exists ({})", rowid,
                          copy.error().message));
      continue;
    }
    if (!retry && connection.last_error_code() != SQLITE_CONSTRAINT) {
      return fail_with("Failed to migrate legacy vads rows: ", retry.error());
    }
    ++dropped;
    log::write(log::Level::warn, log::kSqlTarget,
            fmt::format("Dropped legacy vads row {} that the current layout refuses: {}", rowid,
                        (retry ? copy : retry).error().message));
  }
  log::write(dropped ? log::Level::warn : log::Level::info, log::kSqlTarget,
          fmt::format("Migrated legacy vads table: {} rows copied, {} dropped", copied, dropped));
  return {};
}

// Renames the legacy table, creates the current one, copies the rows and drops the legacy table.
Result<void> rebuild_legacy_vads(Connection& connection) {
  if (auto renamed = connection.execute_script("ALTER TABLE vads RENAME TO vads_legacy"); !renamed) {
    return fail_with("Failed to rename legacy vads table: ", renamed.error());
  }
  if (auto created = connection.execute_script(create_vads_sql()); !created) {
    return fail_with("Failed to create migrated vads table: ", created.error());
  }
  if (auto copied = copy_legacy_vads_rows(connection); !copied) return copied;
  if (auto removed = connection.execute_script("DROP TABLE vads_legacy"); !removed) {
    return fail_with("Failed to remove legacy vads table: ", removed.error());
  }
  return {};
}

// Creates a missing `vads` table or rebuilds a legacy one, under the write lock.
Result<void> create_or_rebuild_vads(Connection& connection) {
  auto transaction = connection.begin(TransactionKind::immediate);
  if (!transaction) return fail_with("Failed to start vads migration: ", transaction.error());
  auto exists = table_exists(connection, "vads");
  if (!exists) return fail_with("Failed to inspect vads table: ", exists.error());
  if (!*exists) {
    if (auto created = connection.execute_script(create_vads_sql()); !created) {
      return fail_with("Failed to create vads table: ", created.error());
    }
  } else {
    auto legacy = vads_is_legacy(connection);
    if (!legacy) return std::unexpected(legacy.error());
    if (!*legacy) return {};  // another connection did it meanwhile
    if (auto rebuilt = rebuild_legacy_vads(connection); !rebuilt) return rebuilt;
  }
  if (auto committed = transaction->commit(); !committed) {
    return fail_with("Failed to commit vads migration: ", committed.error());
  }
  return {};
}

// One legacy word as the JSON object stored in words_json: members in byte order of their names.
struct LegacyWord {
  std::int64_t segment_id;
  nlohmann::json object;
};

// Reads one legacy word row; none when the word belongs to no segment or cannot be read.
std::optional<LegacyWord> read_legacy_word(const Row& row) {
  auto segment_id = row.get<std::optional<std::int64_t>>(0);
  if (segment_id && !*segment_id) return std::nullopt;  // belongs to no segment: dropped with the table
  auto id = row.get<std::int64_t>(1);
  auto word = row.get<std::string>(2);
  auto start_ms = row.get<std::int64_t>(3);
  auto end_ms = row.get<std::int64_t>(4);
  std::optional<Error> problem;
  auto keep_first_problem = [&problem](const auto& value) {
    if (!problem && !value) problem = value.error();
  };
  keep_first_problem(segment_id);
  keep_first_problem(id);
  keep_first_problem(word);
  keep_first_problem(start_ms);
  keep_first_problem(end_ms);
  if (problem) {
    log::write(log::Level::warn, log::kSqlTarget,
            fmt::format("Skipped a legacy transcript word that cannot be read: {}", problem->message));
    return std::nullopt;
  }
  nlohmann::json confidence = nullptr;
  if (auto value = row.get<double>(5); value && std::isfinite(*value)) confidence = *value;
  return LegacyWord{**segment_id,
                    nlohmann::json{{"confidence", std::move(confidence)},
                                   {"endMs", *end_ms},
                                   {"id", *id},
                                   {"startMs", *start_ms},
                                   {"word", std::move(*word)}}};
}

// Lower-cases a declaration and drops its white space (Unicode white space, not only blanks).
std::string reduce_declaration(std::string_view text) {
  std::u32string kept;
  for (char32_t c : decode_utf8(to_lower_full(text))) {
    if (!is_white_space(c)) kept.push_back(c);
  }
  return encode_utf8(kept);
}

Result<std::optional<std::string>> keyframe_embeddings_declaration(Connection& connection) {
  auto declaration = connection.query_optional_value<std::optional<std::string>>(
      "SELECT sql FROM sqlite_master WHERE name = 'keyframe_embeddings'");
  if (!declaration) return fail_with("Failed to inspect keyframe_embeddings table: ", declaration.error());
  if (!*declaration || !**declaration) return std::optional<std::string>{};
  return std::optional<std::string>(std::move(***declaration));
}

bool declares_2048_dimensions(const std::string& declaration) {
  return reduce_declaration(declaration).find("embeddingfloat[2048]") != std::string::npos;
}

}  // namespace

Result<void> backfill_chapter_paragraphs(Connection& connection) {
  auto tables = connection.query_value<std::int64_t>(
      "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN ('video_paragraphs','chapter_keyframes')");
  if (!tables) return std::unexpected(tables.error());
  if (*tables != 2) return {};

  auto transaction = connection.begin(TransactionKind::immediate);
  if (!transaction) return std::unexpected(transaction.error());
  auto has_paragraph = column_exists(connection, "chapter_keyframes", "paragraph_id");
  if (!has_paragraph) return std::unexpected(has_paragraph.error());
  if (!*has_paragraph) {
    auto added = connection.execute_script(
        "ALTER TABLE chapter_keyframes ADD COLUMN paragraph_id INTEGER REFERENCES video_paragraphs(id) ON DELETE "
        "CASCADE");
    if (!added) return added;
  }
  auto inserted = connection.execute(
      "INSERT INTO video_paragraphs(media_file_id,chapter_id,title,summary,start_ms,end_ms) "
      "SELECT s.media_file_id,c.id,c.title,"
      "COALESCE((SELECT p.content FROM video_note_points p WHERE p.chapter_id=c.id AND p.point_type='key_point' "
      "ORDER BY p.point_index LIMIT 1),''),c.start_ms,c.end_ms "
      "FROM video_note_chapters c JOIN video_notes n ON n.id=c.note_id JOIN source_videos s ON s.id=n.source_video_id "
      "WHERE s.media_file_id IS NOT NULL AND n.note_type='full_summary' "
      // Chapters that have a paragraph are left out before inserting, not only by the conflict clause:
      // a conflicting insert still takes a new AUTOINCREMENT id, so every pass would write the file.
      "AND NOT EXISTS (SELECT 1 FROM video_paragraphs v WHERE v.chapter_id=c.id) "
      "ON CONFLICT(chapter_id) DO NOTHING");
  if (!inserted) return inserted;
  auto linked = connection.execute(
      "UPDATE chapter_keyframes SET paragraph_id=(SELECT p.id FROM video_paragraphs p WHERE "
      "p.chapter_id=chapter_keyframes.chapter_id AND p.media_file_id=chapter_keyframes.media_file_id) "
      "WHERE paragraph_id IS NULL");
  if (!linked) return linked;
  auto indexed = connection.execute(
      "CREATE INDEX IF NOT EXISTS idx_chapter_keyframes_paragraph ON chapter_keyframes(paragraph_id,position_ms)");
  if (!indexed) return indexed;
  return transaction->commit();
}

Result<void> migrate_transcript_words(Connection& connection) {
  auto has_segments = table_exists(connection, "transcript_segments");
  if (!has_segments) return fail_with("Failed to inspect transcript segments table: ", has_segments.error());
  if (!*has_segments) return {};
  auto has_words_json = column_exists(connection, "transcript_segments", "words_json");
  if (!has_words_json) return fail_with("Failed to inspect transcript_segments.words_json: ", has_words_json.error());
  if (!*has_words_json) {
    if (auto added = add_column(connection, "transcript_segments", "words_json", "TEXT"); !added) {
      return fail_with("Failed to add transcript_segments.words_json: ", added.error());
    }
  }
  auto has_legacy = table_exists(connection, "transcript_words");
  if (!has_legacy) return fail_with("Failed to inspect legacy transcript words table: ", has_legacy.error());
  if (!*has_legacy) return {};

  auto transaction = connection.begin(TransactionKind::immediate);
  if (!transaction) return fail_with("Failed to start transcript words migration: ", transaction.error());
  has_legacy = table_exists(connection, "transcript_words");
  if (!has_legacy) return fail_with("Failed to inspect legacy transcript words table: ", has_legacy.error());
  if (!*has_legacy) return {};  // another connection moved them meanwhile

  auto load = connection.prepare(
      "SELECT segment_id, id, word, start_ms, end_ms, confidence FROM transcript_words ORDER BY word_index, id");
  if (!load) return fail_with("Failed to load legacy transcript words: ", load.error());
  std::map<std::int64_t, nlohmann::json> words_by_segment;
  std::size_t word_count = 0;
  auto loaded = load->for_each([&](const Row& row) {
    if (auto word = read_legacy_word(row)) {
      auto [entry, inserted] = words_by_segment.try_emplace(word->segment_id, nlohmann::json::array());
      entry->second.push_back(std::move(word->object));
      ++word_count;
    }
  });
  if (!loaded) return fail_with("Failed to load legacy transcript words: ", loaded.error());

  auto update = connection.prepare("UPDATE transcript_segments SET words_json = ? WHERE id = ?");
  if (!update) return fail_with("Failed to migrate transcript segment words: ", update.error());
  for (const auto& [segment_id, words] : words_by_segment) {
    std::string text;
    try {
      // Invalid UTF-8 in a legacy word is replaced rather than failing the move on every pass.
      text = words.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception& error) {
      return fail(fmt::format("Failed to serialize transcript words JSON: {}", error.what()));
    }
    if (auto updated = update->bind_all(text, segment_id).run(); !updated) {
      return fail_with("Failed to migrate transcript segment words: ", updated.error());
    }
  }
  if (auto dropped = connection.execute_script("DROP TABLE transcript_words"); !dropped) {
    return fail_with("Failed to remove legacy transcript words table: ", dropped.error());
  }
  if (auto committed = transaction->commit(); !committed) {
    return fail_with("Failed to commit transcript words migration: ", committed.error());
  }
  log::write(log::Level::info, log::kSqlTarget,
          fmt::format("Moved {} legacy transcript words of {} segments into words_json", word_count,
                      words_by_segment.size()));
  return {};
}

Result<void> migrate_vads_table(Connection& connection) {
  auto exists = table_exists(connection, "vads");
  if (!exists) return fail_with("Failed to inspect vads table: ", exists.error());
  bool legacy = false;
  if (*exists) {
    auto is_legacy = vads_is_legacy(connection);
    if (!is_legacy) return std::unexpected(is_legacy.error());
    legacy = *is_legacy;
  }
  if (!*exists || legacy) {
    if (auto done = create_or_rebuild_vads(connection); !done) return done;
  }
  for (const VadsColumn& column : vads_columns) {
    auto has_column = column_exists(connection, "vads", column.name);
    if (!has_column) return fail_with(fmt::format("Failed to inspect vads.{}: ", column.name), has_column.error());
    if (*has_column) continue;
    if (auto added = add_column(connection, "vads", column.name, column.definition); !added) {
      return fail_with(fmt::format("Failed to add vads.{}: ", column.name), added.error());
    }
  }
  for (std::string_view index : vads_indexes) {
    if (auto created = connection.execute(index); !created) {
      return fail_with("Failed to create vads index: ", created.error());
    }
  }
  return {};
}

Result<void> migrate_keyframe_embeddings(Connection& connection) {
  auto declaration = keyframe_embeddings_declaration(connection);
  if (!declaration) return std::unexpected(declaration.error());
  if (*declaration && !declares_2048_dimensions(**declaration)) {
    auto transaction = connection.begin(TransactionKind::immediate);
    if (!transaction) return fail_with("Failed to start keyframe embedding migration: ", transaction.error());
    declaration = keyframe_embeddings_declaration(connection);
    if (!declaration) return std::unexpected(declaration.error());
    if (*declaration && !declares_2048_dimensions(**declaration)) {
      if (auto dropped = connection.execute_script("DROP TABLE keyframe_embeddings"); !dropped) {
        return fail_with("Failed to drop incompatible keyframe embeddings: ", dropped.error());
      }
      if (auto created =
              connection.execute_script("CREATE VIRTUAL TABLE keyframe_embeddings USING vec0(embedding float[2048])");
          !created) {
        return fail_with("Failed to create 2048-dimensional keyframe embeddings: ", created.error());
      }
      if (auto committed = transaction->commit(); !committed) {
        return fail_with("Failed to commit keyframe embedding migration: ", committed.error());
      }
      log::write(log::Level::warn, log::kSqlTarget,
              fmt::format("Recreated keyframe_embeddings for 2048-dimensional vectors; the vectors stored under "
                          "the former declaration ({}) were discarded and need re-indexing",
                          **declaration));
    }
  }
  if (auto dropped = connection.execute_script("DROP TABLE IF EXISTS keyframe_embeddings_wemm"); !dropped) {
    return fail_with("Failed to remove legacy WeMM embedding table: ", dropped.error());
  }
  return {};
}

}  // namespace veltra::base
