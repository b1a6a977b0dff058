// Transcript rollback snapshots (see the header for the invariants).
#include "veltra/models/transcript_rollback/transcript_snapshot_store.hpp"

#include <algorithm>
#include <limits>
#include <system_error>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/schema_migrations.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/models/transcripts/stored_transcript_records.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kCreateTableSql =
    "CREATE TABLE IF NOT EXISTS transcript_task_snapshots(task_id INTEGER PRIMARY KEY, media_id INTEGER NOT NULL, "
    "snapshot_json TEXT NOT NULL)";
constexpr std::string_view kFindTranscriptSql =
    "SELECT t.id,t.media_file_id,t.updated_at FROM transcripts t JOIN media_files m ON m.id=t.media_file_id "
    "WHERE m.file_path=? AND t.task_type='transcription' ORDER BY t.updated_at DESC,t.id DESC LIMIT 1";
constexpr std::string_view kLastTranscriptIdSql = "SELECT COALESCE(MAX(id),0) FROM transcripts";
constexpr std::string_view kInsertSnapshotSql =
    "INSERT OR REPLACE INTO transcript_task_snapshots(task_id,media_id,snapshot_json) VALUES(?,?,?)";
constexpr std::string_view kSelectSnapshotSql = "SELECT snapshot_json FROM transcript_task_snapshots WHERE task_id=?";
constexpr std::string_view kDeleteSnapshotSql = "DELETE FROM transcript_task_snapshots WHERE task_id=?";
constexpr std::string_view kTableColumnsSql = "SELECT name FROM pragma_table_info(?)";
constexpr std::string_view kTranscriptUpdatedAtSql = "SELECT updated_at FROM transcripts WHERE id=?";
constexpr std::string_view kLineIdsSql = "SELECT id FROM transcript_segments WHERE transcript_id=?";
constexpr std::string_view kCreatedTranscriptsSql =
    "SELECT id FROM transcripts WHERE media_file_id=?1 AND task_type='transcription' AND id>?2 "
    "AND (?3 IS NULL OR created_at<=?3) ORDER BY id";
constexpr std::string_view kDeleteTranscriptSql = "DELETE FROM transcripts WHERE id=?";
constexpr std::string_view kDeleteLinesSql = "DELETE FROM transcript_segments WHERE transcript_id=?";
constexpr std::string_view kChapterExistsSql = "SELECT COUNT(*) FROM video_note_chapters WHERE id=?";
constexpr std::string_view kPointExistsSql = "SELECT COUNT(*) FROM video_note_points WHERE id=?";
constexpr std::string_view kNoteExistsSql = "SELECT COUNT(*) FROM video_notes WHERE id=?";
constexpr std::string_view kTermPlaceTakenSql =
    "SELECT COUNT(*) FROM video_note_terms WHERE note_id=?1 AND term_index=?2 AND id IS NOT ?3";
constexpr std::string_view kMediaFileExistsSql = "SELECT COUNT(*) FROM media_files WHERE id=?";
constexpr std::string_view kNoteReplacedLinesSql =
    "UPDATE transcript_task_snapshots SET snapshot_json=json_set(snapshot_json,'$.replaced_line_ids',json(?)) "
    "WHERE task_id=?";

constexpr std::string_view kDocumentsTable = "media_search_documents";
constexpr std::string_view kDocumentsCondition =
    "media_file_id=? AND source_table IN ('transcripts','transcript_segments')";
constexpr std::string_view kDocumentIdsSql =
    "SELECT id FROM media_search_documents WHERE media_file_id=? AND source_table IN "
    "('transcripts','transcript_segments')";
constexpr std::string_view kDeleteDocumentsSql =
    "DELETE FROM media_search_documents WHERE media_file_id=? AND source_table IN "
    "('transcripts','transcript_segments')";

constexpr std::string_view kFullTextTable = "media_search_fts";
constexpr std::string_view kFullTextColumns[] = {"rowid", "title", "content_text", "summary_text", "speaker_name"};
constexpr std::string_view kDeleteFullTextSql = "DELETE FROM media_search_fts WHERE rowid=?";
constexpr std::string_view kInsertFullTextSql =
    "INSERT INTO media_search_fts(rowid,title,content_text,summary_text,speaker_name) VALUES(?,?,?,?,?)";

constexpr std::string_view kVectorTable = "subtitle_embeddings_gemma";
constexpr std::string_view kReadVectorSql = "SELECT hex(embedding) FROM subtitle_embeddings_gemma WHERE rowid=?";
constexpr std::string_view kDeleteVectorSql = "DELETE FROM subtitle_embeddings_gemma WHERE rowid=?";
constexpr std::string_view kInsertRawVectorSql =
    "INSERT INTO subtitle_embeddings_gemma(rowid,embedding) VALUES(?,vec_f32(unhex(?)))";
constexpr std::string_view kInsertJsonVectorSql =
    "INSERT INTO subtitle_embeddings_gemma(rowid,embedding) VALUES(?,vec_f32(?))";

std::unexpected<base::Error> fail_rollback(std::string_view detail) {
  return base::fail(rollback_error_message(detail));
}
std::unexpected<base::Error> fail_rollback(const base::Error& error) { return fail_rollback(error.message); }

// True when the file's metadata can be read; anything else counts as a missing file.
bool database_file_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error) && !error;
}

// `base::table_exists` with the rollback error text.
base::Result<bool> has_table(base::Connection& connection, std::string_view table) {
  auto exists = base::table_exists(connection, table);
  if (!exists) return fail_rollback(exists.error());
  return *exists;
}

base::Result<std::vector<std::int64_t>> query_ids(base::Connection& connection, std::string_view sql,
                                                  std::int64_t id) {
  auto statement = connection.prepare(sql);
  if (!statement) return fail_rollback(statement.error());
  auto ids = statement->bind_all(id).fetch_all([](const base::Row& row) { return row.get<std::int64_t>(0); });
  if (!ids) return fail_rollback(ids.error());
  return std::move(*ids);
}

// The rows of `table` matching `condition`, each column read by its storage class, so that integers,
// reals (all 17 digits) and text come back exactly as stored.
base::Result<std::vector<base::JsonValue>> load_rows(base::Connection& connection, std::string_view table,
                                                     const std::vector<std::string>& columns,
                                                     std::string_view condition, std::int64_t id) {
  std::string select = "SELECT ";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string quoted = base::quote_sql_identifier(columns[i]);
    select += fmt::format("{}typeof({}),{}", i == 0 ? "" : ",", quoted, quoted);
  }
  select += fmt::format(" FROM {} WHERE {}", base::quote_sql_identifier(table), condition);

  auto statement = connection.prepare(select);
  if (!statement) return fail_rollback(statement.error());
  std::vector<base::JsonValue> rows;
  auto visited = statement->bind_all(id).for_each([&](const base::Row& row) -> base::Result<void> {
    base::JsonValue object = base::JsonValue::object();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const int type_index = static_cast<int>(2 * i);
      const int value_index = type_index + 1;
      auto type = row.get<std::string_view>(type_index);
      if (!type) return std::unexpected(type.error());
      base::JsonValue& member = object[columns[i]];
      if (*type == "integer") {
        auto value = row.get<std::int64_t>(value_index);
        if (!value) return std::unexpected(value.error());
        member = *value;
      } else if (*type == "real") {
        auto value = row.get<double>(value_index);
        if (!value) return std::unexpected(value.error());
        member = *value;
      } else if (*type == "text") {
        auto value = row.get<std::string>(value_index);
        if (!value) return std::unexpected(value.error());
        member = std::move(*value);
      } else if (*type == "null") {
        member = nullptr;
      } else {
        return base::fail(fmt::format("column {} of table {} holds a BLOB value, which a snapshot cannot keep",
                                      columns[i], table));
      }
    }
    rows.push_back(std::move(object));
    return {};
  });
  if (!visited) return fail_rollback(visited.error());
  return rows;
}

// Binds one scalar JSON value: null, a boolean, an integer (above the signed 64-bit range as a
// double), a fraction or a string. Arrays and objects are refused before anything runs.
void bind_json_value(base::Statement& statement, int index, const base::JsonValue& value) {
  if (value.is_null()) {
    statement.bind(index, nullptr);
  } else if (value.is_boolean()) {
    statement.bind(index, value.get<bool>());
  } else if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      statement.bind(index, static_cast<std::int64_t>(number));
    } else {
      statement.bind(index, static_cast<double>(number));
    }
  } else if (value.is_number_integer()) {
    statement.bind(index, value.get<std::int64_t>());
  } else if (value.is_number_float()) {
    statement.bind(index, value.get<double>());
  } else {
    statement.bind(index, std::string_view(value.get_ref<const std::string&>()));
  }
}

bool is_scalar(const base::JsonValue& value) { return !value.is_array() && !value.is_object(); }

// The integer row id of a vector or full-text entry, when it has one within the signed 64-bit range.
std::optional<std::int64_t> entry_rowid(const base::JsonValue& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto it = entry.find("rowid");
  if (it == entry.end()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto number = it->get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::int64_t> optional_integer_member(const base::JsonValue& document, std::string_view name) {
  auto it = document.find(name);
  if (it == document.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

// A stored snapshot, read and checked as a whole before anything is written back.
struct SnapshotPlan {
  Snapshot snapshot;
  std::optional<std::int64_t> transcript_updated_at;  // absent in documents of older captures
  std::optional<std::int64_t> last_transcript_id;     // likewise
  // Lines an earlier, failed restore already removed from the workspace database; their vectors
  // may still be in the vector database.
  std::vector<std::int64_t> replaced_line_ids;
};

const std::vector<base::JsonValue>* find_list(const std::map<std::string, std::vector<base::JsonValue>>& lists,
                                              std::string_view name) {
  auto it = lists.find(std::string(name));
  return it == lists.end() ? nullptr : &it->second;
}

base::Result<void> check_rows(const std::vector<base::JsonValue>& rows) {
  for (const base::JsonValue& row : rows) {
    if (!row.is_object() || row.empty()) return fail_rollback("snapshot");
    for (const auto& [name, value] : row.items()) {
      if (!is_scalar(value)) return fail_rollback("snapshot value");
    }
  }
  return {};
}

base::Result<SnapshotPlan> read_snapshot_plan(std::string_view text) {
  auto document = base::parse_json_value(text);
  if (!document) return fail_rollback(document.error().text());
  auto snapshot = base::read_record_from_value<Snapshot>(*document);
  if (!snapshot) return fail_rollback(snapshot.error().text());
  SnapshotPlan plan{std::move(*snapshot), optional_integer_member(*document, "transcript_updated_at"),
                    optional_integer_member(*document, "last_transcript_id"), {}};
  if (auto replaced = document->find("replaced_line_ids"); replaced != document->end() && replaced->is_array()) {
    for (const base::JsonValue& id : *replaced) {
      if (id.is_number_integer()) plan.replaced_line_ids.push_back(id.get<std::int64_t>());
    }
  }

  for (const SnapshotContentTable& entry : kSnapshotContentTables) {
    const auto* rows = find_list(plan.snapshot.content, entry.table);
    if (rows == nullptr) {
      // Captures made before AI sentence highlights were kept have no list for them.
      if (entry.table == "ai_sentence_highlights") continue;
      return fail_rollback(fmt::format("snapshot has no rows of {}", entry.table));
    }
    if (auto checked = check_rows(*rows); !checked) return std::unexpected(checked.error());
  }
  if (const auto* documents = find_list(plan.snapshot.vectors, kDocumentsTable)) {
    if (auto checked = check_rows(*documents); !checked) return std::unexpected(checked.error());
  }
  if (const auto* full_text = find_list(plan.snapshot.vectors, kFullTextTable)) {
    for (std::size_t i = 0; i < full_text->size(); ++i) {
      const base::JsonValue& entry = (*full_text)[i];
      if (!entry_rowid(entry)) return fail_rollback(fmt::format("full-text entry {} has no integer rowid", i));
      for (const auto& [name, value] : entry.items()) {
        if (!is_scalar(value)) return fail_rollback("snapshot value");
      }
    }
  }
  if (const auto* vectors = find_list(plan.snapshot.vectors, kVectorTable)) {
    for (std::size_t i = 0; i < vectors->size(); ++i) {
      const base::JsonValue& entry = (*vectors)[i];
      if (!entry_rowid(entry)) return fail_rollback(fmt::format("subtitle vector entry {} has no integer rowid", i));
      const auto hex = entry.find("embedding_hex");
      const auto numbers = entry.find("embedding");
      const bool has_hex = hex != entry.end() && hex->is_string();
      const bool has_numbers = numbers != entry.end() && numbers->is_array();
      if (!has_hex && !has_numbers) {
        return fail_rollback(fmt::format("subtitle vector entry {} has no embedding", i));
      }
    }
  }
  return plan;
}

// Inserts the full-text row of one saved entry; members it lacks are NULL.
base::Result<void> insert_full_text_row(base::Connection& connection, const base::JsonValue& entry) {
  auto statement = connection.prepare(kInsertFullTextSql);
  if (!statement) return fail_rollback(statement.error());
  int index = 0;
  for (std::string_view column : kFullTextColumns) {
    auto it = entry.find(column);
    bind_json_value(*statement, ++index, it == entry.end() ? base::JsonValue() : *it);
  }
  if (auto ran = statement->run(); !ran) return fail_rollback(ran.error());
  return {};
}

base::Result<void> insert_vector(base::Connection& connection, std::int64_t rowid, const base::JsonValue& entry) {
  const auto hex = entry.find("embedding_hex");
  const bool raw = hex != entry.end() && hex->is_string();
  auto statement = connection.prepare(raw ? kInsertRawVectorSql : kInsertJsonVectorSql);
  if (!statement) return fail_rollback(statement.error());
  const std::string json_text = raw ? std::string() : entry.at("embedding").dump();
  statement->bind(1, rowid);
  if (raw) {
    statement->bind(2, std::string_view(hex->get_ref<const std::string&>()));
  } else {
    statement->bind(2, std::string_view(json_text));
  }
  if (auto ran = statement->run(); !ran) return fail_rollback(ran.error());
  return {};
}

base::Result<void> run_for_each_id(base::Connection& connection, std::string_view sql,
                                   const std::vector<std::int64_t>& ids) {
  auto statement = connection.prepare(sql);
  if (!statement) return fail_rollback(statement.error());
  for (std::int64_t id : ids) {
    if (auto ran = statement->bind_all(id).run(); !ran) return fail_rollback(ran.error());
  }
  return {};
}

// True when `sql` (a COUNT with the parameters `params`) counts at least one row.
template <class... A>
base::Result<bool> any_row(base::Connection& connection, std::string_view sql, const A&... params) {
  auto count = connection.query_value<std::int64_t>(sql, params...);
  if (!count) return fail_rollback(count.error());
  return *count != 0;
}

// Whether a saved row of `table` can still be written back. Rows that hang on note content (a
// chapter, a point, a note) stay gone when that content was replaced or deleted since the capture,
// and a saved term stays gone when another term now holds its place in the note; writing them would
// fail the restore on a constraint, and fail every retry the same way.
base::Result<bool> saved_row_fits(base::Connection& connection, std::string_view table, const base::JsonValue& row) {
  if (table == "ai_sentence_highlights") {
    auto chapter = optional_integer_member(row, "chapter_id");
    if (chapter) return any_row(connection, kChapterExistsSql, *chapter);
  } else if (table == "video_note_evidence") {
    auto point = optional_integer_member(row, "point_id");
    if (point) return any_row(connection, kPointExistsSql, *point);
  } else if (table == "video_note_terms") {
    auto note = optional_integer_member(row, "note_id");
    if (!note) return true;
    auto note_exists = any_row(connection, kNoteExistsSql, *note);
    if (!note_exists || !*note_exists) return note_exists;
    auto index = optional_integer_member(row, "term_index");
    if (!index) return true;
    auto taken = any_row(connection, kTermPlaceTakenSql, *note, *index, optional_integer_member(row, "id"));
    if (!taken) return std::unexpected(taken.error());
    return !*taken;
  }
  return true;
}

// The workspace part of a restore, inside the caller's transaction: transcripts created after the
// capture go, the saved rows come back, what the task added to the saved transcript is deleted.
// Commits `transaction` on success.
base::Result<void> restore_workspace_rows(base::Connection& connection, base::Transaction& transaction,
                                          std::int64_t task_id, const SnapshotPlan& plan,
                                          const std::vector<std::int64_t>& created_transcripts,
                                          const std::vector<std::int64_t>& replaced_line_ids,
                                          bool note_replaced_lines) {
  const std::int64_t transcript_id = plan.snapshot.transcript_id;

  // The lines removed here are gone once this commits; should the vector part then fail, the next
  // restore learns from the snapshot which vectors it still has to remove.
  if (note_replaced_lines && replaced_line_ids.size() > plan.replaced_line_ids.size()) {
    const std::string ids = base::JsonValue(replaced_line_ids).dump();
    if (auto noted = connection.execute(kNoteReplacedLinesSql, ids, task_id); !noted) return fail_rollback(noted.error());
  }

  if (auto removed = run_for_each_id(connection, kDeleteTranscriptSql, created_transcripts); !removed) return removed;
  for (const base::JsonValue& row : *find_list(plan.snapshot.content, "transcripts")) {
    if (auto written = upsert_snapshot_row(connection, "transcripts", row); !written) return written;
  }
  if (auto cleared = connection.execute(kDeleteLinesSql, transcript_id); !cleared) return fail_rollback(cleared.error());

  for (const SnapshotContentTable& entry : kSnapshotContentTables) {
    if (entry.table == "transcripts") continue;
    if (entry.deleted_before_restore) {
      const std::string sql =
          fmt::format("DELETE FROM {} WHERE {}", base::quote_sql_identifier(entry.table), entry.condition);
      if (auto deleted = connection.execute(sql, transcript_id); !deleted) return fail_rollback(deleted.error());
    }
    const auto* rows = find_list(plan.snapshot.content, entry.table);
    if (rows == nullptr) continue;
    for (const base::JsonValue& row : *rows) {
      auto fits = saved_row_fits(connection, entry.table, row);
      if (!fits) return std::unexpected(fits.error());
      if (!*fits) continue;
      if (auto written = upsert_snapshot_row(connection, entry.table, row); !written) return written;
    }
  }
  if (auto committed = transaction.commit(); !committed) return fail_rollback(committed.error());
  return {};
}

// The vector part of a restore, in one transaction on the vector database.
base::Result<void> restore_vector_rows(const std::filesystem::path& vector_db, const SnapshotPlan& plan,
                                       const std::vector<std::int64_t>& replaced_line_ids) {
  if (auto registered = base::ensure_sqlite_vec_extension(); !registered) return std::unexpected(registered.error());
  auto connection = open_transcript_rollback_database(vector_db);
  if (!connection) return std::unexpected(connection.error());
  auto transaction = connection->begin(base::TransactionKind::immediate);
  if (!transaction) return fail_rollback(transaction.error());

  const std::int64_t media_id = plan.snapshot.media_id;
  const auto* full_text = find_list(plan.snapshot.vectors, kFullTextTable);
  if (full_text != nullptr) {
    auto current = query_ids(*connection, kDocumentIdsSql, media_id);
    if (!current) return std::unexpected(current.error());
    for (const base::JsonValue& entry : *full_text) current->push_back(*entry_rowid(entry));
    if (auto deleted = run_for_each_id(*connection, kDeleteFullTextSql, *current); !deleted) return deleted;
  }
  if (auto deleted = connection->execute(kDeleteDocumentsSql, media_id); !deleted) return fail_rollback(deleted.error());
  if (const auto* documents = find_list(plan.snapshot.vectors, kDocumentsTable)) {
    for (const base::JsonValue& row : *documents) {
      if (auto written = upsert_snapshot_row(*connection, kDocumentsTable, row); !written) return written;
    }
  }
  if (full_text != nullptr) {
    for (const base::JsonValue& entry : *full_text) {
      if (auto inserted = insert_full_text_row(*connection, entry); !inserted) return inserted;
    }
  }

  if (const auto* vectors = find_list(plan.snapshot.vectors, kVectorTable)) {
    std::vector<std::int64_t> ids = replaced_line_ids;
    for (const base::JsonValue& entry : *vectors) ids.push_back(*entry_rowid(entry));
    if (auto deleted = run_for_each_id(*connection, kDeleteVectorSql, ids); !deleted) return deleted;
    for (const base::JsonValue& entry : *vectors) {
      if (auto inserted = insert_vector(*connection, *entry_rowid(entry), entry); !inserted) return inserted;
    }
  }
  if (auto committed = transaction->commit(); !committed) return fail_rollback(committed.error());
  return {};
}

// The vector-database lists of a capture: the transcript's search documents with their full-text
// rows, and the raw vector of every captured line that has one.
base::Result<base::JsonValue> capture_vector_rows(const std::filesystem::path& vector_db, std::int64_t media_id,
                                                  const std::vector<base::JsonValue>& lines) {
  if (auto registered = base::ensure_sqlite_vec_extension(); !registered) return std::unexpected(registered.error());
  auto connection = open_transcript_rollback_database(vector_db);
  if (!connection) return std::unexpected(connection.error());
  auto transaction = connection->begin(base::TransactionKind::deferred);
  if (!transaction) return fail_rollback(transaction.error());

  base::JsonValue vectors = base::JsonValue::object();
  auto documents = load_snapshot_row_ids(*connection, kDocumentsTable, kDocumentsCondition, media_id);
  if (!documents) return std::unexpected(documents.error());

  auto has_full_text = has_table(*connection, kFullTextTable);
  if (!has_full_text) return std::unexpected(has_full_text.error());
  if (*has_full_text) {
    const std::vector<std::string> columns(std::begin(kFullTextColumns), std::end(kFullTextColumns));
    base::JsonValue rows = base::JsonValue::array();
    for (const base::JsonValue& document : *documents) {
      auto id = document.find("id");
      if (id == document.end() || !id->is_number_integer()) continue;
      auto found = load_rows(*connection, kFullTextTable, columns, "rowid=?", id->get<std::int64_t>());
      if (!found) return std::unexpected(found.error());
      for (base::JsonValue& row : *found) rows.push_back(std::move(row));
    }
    vectors[std::string(kFullTextTable)] = std::move(rows);
  }
  vectors[std::string(kDocumentsTable)] = std::move(*documents);

  auto has_vectors = has_table(*connection, kVectorTable);
  if (!has_vectors) return std::unexpected(has_vectors.error());
  if (*has_vectors) {
    auto statement = connection->prepare(kReadVectorSql);
    if (!statement) return fail_rollback(statement.error());
    base::JsonValue entries = base::JsonValue::array();
    for (const base::JsonValue& line : lines) {
      auto id = line.find("id");
      if (id == line.end() || !id->is_number_integer()) continue;
      const std::int64_t rowid = id->get<std::int64_t>();
      auto hex = statement->bind_all(rowid).fetch_optional(
          [](const base::Row& row) { return row.get<std::optional<std::string>>(0); });
      if (!hex) return fail_rollback(hex.error());
      if (!*hex || !**hex) continue;
      base::JsonValue entry = base::JsonValue::object();
      entry["rowid"] = rowid;
      entry["embedding_hex"] = std::move(***hex);
      entries.push_back(std::move(entry));
    }
    vectors[std::string(kVectorTable)] = std::move(entries);
  }
  return vectors;
}

}  // namespace

std::string rollback_error_message(std::string_view detail) {
  return base::translate_with_args("rust.cli.rollback", std::nullopt, {{"detail", detail}});
}

base::Result<std::optional<TaskMediaFile>> task_media_file_path(const TaskExecution& task) {
  if (task.task_type != "local_transcription" && task.task_type != "remote_transcription") return std::nullopt;
  if (!task.project_space_id || !std::in_range<std::int32_t>(*task.project_space_id)) return std::nullopt;
  auto parameters = base::parse_json_value(task.parameters_json.value_or("{}"));
  if (!parameters) return fail_rollback(parameters.error().text());
  TaskMediaFile media{static_cast<std::int32_t>(*task.project_space_id), std::nullopt};
  if (parameters->is_object()) {
    auto path = parameters->find("mediaFilePath");
    if (path != parameters->end() && path->is_string()) media.media_file_path = path->get<std::string>();
  }
  return media;
}

base::Result<std::optional<TranscriptRollbackContext>> rollback_context_for_task(
    const TaskExecution& task, const std::filesystem::path& app_database) {
  auto media = task_media_file_path(task);
  if (!media) return std::unexpected(media.error());
  if (!*media || !(*media)->media_file_path) return std::nullopt;
  auto workspace = get_workspace_by_id(app_database, (*media)->workspace_id);
  if (!workspace) return std::unexpected(workspace.error());
  auto workspace_db = base::workspace_file_db_path(workspace->local_path);
  if (!workspace_db) return std::unexpected(workspace_db.error());
  auto vector_db = base::workspace_vector_db_path(workspace->local_path);
  if (!vector_db) return std::unexpected(vector_db.error());
  return TranscriptRollbackContext{std::move(*workspace_db), std::move(*vector_db), task.id,
                                   std::move(*(*media)->media_file_path)};
}

base::Result<base::Connection> open_transcript_rollback_database(const std::filesystem::path& database) {
  auto connection = base::Connection::open(database, {.create_if_missing = false});
  if (!connection) return fail_rollback(connection.error());
  return std::move(*connection);
}

base::Result<void> ensure_transcript_snapshot_table(base::Connection& connection) {
  if (auto created = connection.execute(kCreateTableSql); !created) return fail_rollback(created.error());
  return {};
}

base::Result<std::vector<base::JsonValue>> load_snapshot_row_ids(base::Connection& connection,
                                                                  std::string_view table,
                                                                  std::string_view condition, std::int64_t id) {
  auto statement = connection.prepare(kTableColumnsSql);
  if (!statement) return fail_rollback(statement.error());
  auto columns = statement->bind_all(table).fetch_all([](const base::Row& row) { return row.get<std::string>(0); });
  if (!columns) return fail_rollback(columns.error());
  if (columns->empty()) return std::vector<base::JsonValue>{};
  return load_rows(connection, table, *columns, condition, id);
}

base::Result<void> upsert_snapshot_row(base::Connection& connection, std::string_view table,
                                       const base::JsonValue& row) {
  if (!row.is_object() || row.empty()) return fail_rollback("snapshot");
  std::string columns;
  std::string markers;
  std::string updates;
  for (const auto& [name, value] : row.items()) {
    if (!is_scalar(value)) return fail_rollback("snapshot value");
    const std::string quoted = base::quote_sql_identifier(name);
    columns += (columns.empty() ? "" : ",") + quoted;
    markers += markers.empty() ? "?" : ",?";
    if (name != "id") updates += fmt::format("{}{}=excluded.{}", updates.empty() ? "" : ",", quoted, quoted);
  }
  const std::string sql =
      fmt::format("INSERT INTO {}({}) VALUES({}) ON CONFLICT(id) DO {}", base::quote_sql_identifier(table), columns,
                  markers, updates.empty() ? std::string("NOTHING") : "UPDATE SET " + updates);
  auto statement = connection.prepare(sql);
  if (!statement) return fail_rollback(statement.error());
  int index = 0;
  for (const auto& [name, value] : row.items()) bind_json_value(*statement, ++index, value);
  if (auto ran = statement->run(); !ran) return fail_rollback(ran.error());
  return {};
}

base::Result<bool> capture_transcript_snapshot(const std::filesystem::path& workspace_db,
                                               const std::filesystem::path& vector_db, std::int64_t task_id,
                                               std::string_view media_file_path) {
  auto connection = open_transcript_rollback_database(workspace_db);
  if (!connection) return std::unexpected(connection.error());
  if (auto ensured = ensure_transcript_snapshot_table(*connection); !ensured) return std::unexpected(ensured.error());

  // Rows are read and the snapshot written under one write lock, so the document is one consistent
  // state of the transcript.
  auto transaction = connection->begin(base::TransactionKind::immediate);
  if (!transaction) return fail_rollback(transaction.error());

  struct Found {
    std::int64_t transcript_id = 0;
    std::int64_t media_id = 0;
    std::int64_t updated_at = 0;
  };
  auto select = connection->prepare(kFindTranscriptSql);
  if (!select) return fail_rollback(select.error());
  auto found = select->bind_all(media_file_path).fetch_optional([](const base::Row& row) -> base::Result<Found> {
    auto columns = row.columns<std::int64_t, std::int64_t, std::int64_t>();
    if (!columns) return std::unexpected(columns.error());
    return Found{std::get<0>(*columns), std::get<1>(*columns), std::get<2>(*columns)};
  });
  if (!found) return fail_rollback(found.error());
  if (!*found) return false;
  const Found transcript = **found;

  auto last_transcript_id = connection->query_value<std::int64_t>(kLastTranscriptIdSql);
  if (!last_transcript_id) return fail_rollback(last_transcript_id.error());

  base::JsonValue content = base::JsonValue::object();
  for (const SnapshotContentTable& entry : kSnapshotContentTables) {
    auto rows = load_snapshot_row_ids(*connection, entry.table, entry.condition, transcript.transcript_id);
    if (!rows) return std::unexpected(rows.error());
    content[std::string(entry.table)] = std::move(*rows);
  }

  base::JsonValue vectors = base::JsonValue::object();
  if (database_file_exists(vector_db)) {
    const auto& lines = content["transcript_segments"].get_ref<const base::JsonValue::array_t&>();
    auto captured = capture_vector_rows(vector_db, transcript.media_id, lines);
    if (!captured) return std::unexpected(captured.error());
    vectors = std::move(*captured);
  }

  std::string document;
  try {
    document = fmt::format(
        "{{\"transcript_id\":{},\"media_id\":{},\"transcript_updated_at\":{},\"last_transcript_id\":{},"
        "\"content\":{},\"vectors\":{}}}",
        transcript.transcript_id, transcript.media_id, transcript.updated_at, *last_transcript_id, content.dump(),
        vectors.dump());
  } catch (const base::JsonValue::exception& error) {
    return fail_rollback(error.what());
  }
  if (auto stored = connection->execute(kInsertSnapshotSql, task_id, transcript.media_id, document); !stored) {
    return fail_rollback(stored.error());
  }
  if (auto committed = transaction->commit(); !committed) return fail_rollback(committed.error());
  return true;
}

base::Result<TranscriptRestoreOutcome> restore_transcript_snapshot(const std::filesystem::path& workspace_db,
                                                                   const std::filesystem::path& vector_db,
                                                                   std::int64_t task_id,
                                                                   const TranscriptRestoreOptions& options) {
  if (!database_file_exists(workspace_db)) return TranscriptRestoreOutcome::nothing;
  auto connection = open_transcript_rollback_database(workspace_db);
  if (!connection) return std::unexpected(connection.error());
  if (auto ensured = ensure_transcript_snapshot_table(*connection); !ensured) return std::unexpected(ensured.error());

  // The snapshot is read, judged and written back under one write lock, so an edit committed by
  // another connection either lands before the check (and is kept) or waits for the restore.
  auto transaction = connection->begin(base::TransactionKind::immediate);
  if (!transaction) return fail_rollback(transaction.error());

  auto text = connection->query_optional_value<std::string>(kSelectSnapshotSql, task_id);
  if (!text) return fail_rollback(text.error());
  if (!*text) return TranscriptRestoreOutcome::nothing;
  auto plan = read_snapshot_plan(**text);
  if (!plan) return std::unexpected(plan.error());
  const std::int64_t transcript_id = plan->snapshot.transcript_id;

  // Drops the snapshot unapplied, in the same transaction.
  auto drop_stale = [&]() -> base::Result<TranscriptRestoreOutcome> {
    if (auto deleted = delete_transcript_snapshot(*connection, task_id); !deleted) {
      return std::unexpected(deleted.error());
    }
    if (auto committed = transaction->commit(); !committed) return fail_rollback(committed.error());
    return TranscriptRestoreOutcome::superseded;
  };

  if (options.task_ended_at && plan->transcript_updated_at) {
    auto current = connection->query_optional_value<std::int64_t>(kTranscriptUpdatedAtSql, transcript_id);
    if (!current) return fail_rollback(current.error());
    if (*current && **current != *plan->transcript_updated_at && **current > *options.task_ended_at) {
      return drop_stale();
    }
  }

  // The media file was deleted since the capture, with its transcripts: the saved transcript has
  // nothing left to belong to.
  auto media_exists = any_row(*connection, kMediaFileExistsSql, plan->snapshot.media_id);
  if (!media_exists) return std::unexpected(media_exists.error());
  if (!*media_exists) return drop_stale();

  // The lines as they are now (the saved transcript's and those of transcripts created after the
  // capture): their vectors go before the saved ones come back.
  auto line_ids = query_ids(*connection, kLineIdsSql, transcript_id);
  if (!line_ids) return std::unexpected(line_ids.error());
  std::vector<std::int64_t> created_transcripts;
  if (plan->last_transcript_id) {
    auto statement = connection->prepare(kCreatedTranscriptsSql);
    if (!statement) return fail_rollback(statement.error());
    auto ids = statement->bind_all(plan->snapshot.media_id, *plan->last_transcript_id, options.task_ended_at)
                   .fetch_all([](const base::Row& row) { return row.get<std::int64_t>(0); });
    if (!ids) return fail_rollback(ids.error());
    created_transcripts = std::move(*ids);
    for (std::int64_t created : created_transcripts) {
      auto lines = query_ids(*connection, kLineIdsSql, created);
      if (!lines) return std::unexpected(lines.error());
      line_ids->insert(line_ids->end(), lines->begin(), lines->end());
    }
  }

  line_ids->insert(line_ids->end(), plan->replaced_line_ids.begin(), plan->replaced_line_ids.end());
  std::sort(line_ids->begin(), line_ids->end());
  line_ids->erase(std::unique(line_ids->begin(), line_ids->end()), line_ids->end());

  const bool has_vector_db = database_file_exists(vector_db);
  const bool note_replaced_lines = has_vector_db && find_list(plan->snapshot.vectors, kVectorTable) != nullptr;
  if (auto restored = restore_workspace_rows(*connection, *transaction, task_id, *plan, created_transcripts,
                                             *line_ids, note_replaced_lines);
      !restored) {
    return std::unexpected(restored.error());
  }
  if (has_vector_db) {
    if (auto restored = restore_vector_rows(vector_db, *plan, *line_ids); !restored) {
      return std::unexpected(restored.error());
    }
  }
  if (auto deleted = delete_transcript_snapshot(*connection, task_id); !deleted) return std::unexpected(deleted.error());
  return TranscriptRestoreOutcome::restored;
}

base::Result<TranscriptRestoreOutcome> apply_transcript_snapshot(const TranscriptRollbackContext& context,
                                                                 const TranscriptRestoreOptions& options) {
  return restore_transcript_snapshot(context.workspace_db_path, context.vector_db_path, context.task_id, options);
}

base::Result<TranscriptRestoreOutcome> restore_transcript_snapshot(const TaskExecution& task,
                                                                   const std::filesystem::path& app_database) {
  auto context = rollback_context_for_task(task, app_database);
  if (!context) return std::unexpected(context.error());
  if (!*context) return TranscriptRestoreOutcome::nothing;
  TranscriptRestoreOptions options;
  if (task.status == "failed" || task.status == "aborted" || task.status == "paused") {
    // The row's last change (milliseconds) is when its run ended; round up to whole seconds.
    options.task_ended_at = task.updated_at / 1000 + (task.updated_at % 1000 > 0 ? 1 : 0);
  }
  return apply_transcript_snapshot(**context, options);
}

base::Result<TranscriptRestoreOutcome> restore_transcript_snapshot(const TaskExecution& task) {
  return restore_transcript_snapshot(task, base::app_database_path());
}

base::Result<void> delete_transcript_snapshot(const std::filesystem::path& workspace_db, std::int64_t task_id) {
  auto connection = open_transcript_rollback_database(workspace_db);
  if (!connection) return std::unexpected(connection.error());
  return delete_transcript_snapshot(*connection, task_id);
}

base::Result<void> delete_transcript_snapshot(base::Connection& connection, std::int64_t task_id) {
  if (auto deleted = connection.execute(kDeleteSnapshotSql, task_id); !deleted) return fail_rollback(deleted.error());
  return {};
}

}  // namespace veltra::models
