// Correction reviews and confirmations of the application database (see the header).
#include "veltra/models/corrections/correction_review_store.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kStaleOtherSourcesSql =
    "UPDATE ai_correction_reviews SET status='stale',updated_at=unixepoch() WHERE workspace_id=? AND "
    "media_file_path=? AND source_key<>? AND status='pending'";
constexpr std::string_view kInsertReviewSql =
    "INSERT INTO ai_correction_reviews(task_id,workspace_id,media_file_path,source_key,payload_json) "
    "VALUES(?,?,?,?,?) ON CONFLICT(workspace_id,media_file_path,source_key) DO NOTHING";
constexpr std::string_view kListPendingSql =
    "SELECT payload_json FROM ai_correction_reviews WHERE status='pending' ORDER BY created_at,task_id";
constexpr std::string_view kLoadPendingSql =
    "SELECT payload_json FROM ai_correction_reviews WHERE task_id=? AND status='pending'";
constexpr std::string_view kUpdateStatusSql =
    "UPDATE ai_correction_reviews SET status=?,updated_at=unixepoch() WHERE task_id=? AND status='pending'";
constexpr std::string_view kHasAppliedSql =
    "SELECT EXISTS(SELECT 1 FROM ai_correction_reviews WHERE workspace_id=? AND media_file_path=? AND "
    "status='applied' UNION ALL SELECT 1 FROM correction_confirmations WHERE workspace_id=? AND media_file_path=?)";
constexpr std::string_view kInsertConfirmationSql =
    "INSERT INTO correction_confirmations(task_id,workspace_id,media_file_path,payload_json,owner_key_hash) "
    "VALUES(?,?,?,?,?) ON CONFLICT(task_id) DO NOTHING";
constexpr std::string_view kListUnsyncedSql =
    "SELECT task_id,payload_json FROM correction_confirmations WHERE synced=0 AND owner_key_hash=? "
    "ORDER BY created_at LIMIT 20";
// `synced=0` in the guard makes the change count tell whether this call shared the confirmation.
constexpr std::string_view kMarkSyncedSql = "UPDATE correction_confirmations SET synced=1 WHERE task_id=? AND synced=0";
constexpr std::string_view kStaleAllPendingSql =
    "UPDATE ai_correction_reviews SET status='stale',updated_at=unixepoch() WHERE workspace_id=? AND "
    "media_file_path=? AND status='pending'";
constexpr std::string_view kInsertAppliedSql =
    "INSERT INTO ai_correction_reviews(task_id,workspace_id,media_file_path,source_key,payload_json,status) "
    "VALUES(?,?,?,?,?,'applied') ON CONFLICT(task_id) DO NOTHING";

// The statuses a pending review may move to.
constexpr std::array<std::string_view, 3> kFinalStatuses = {"applied", "dismissed", "stale"};

std::unexpected<base::Error> fail_correction(const base::Error& error) {
  return base::fail(ai_correction_error(error.message));
}

}  // namespace

std::string ai_correction_error(std::string_view error) {
  return base::translate_with_args("rust.ai_correction.failed", std::nullopt, {{"error", error}});
}

base::Result<base::Connection> open_correction_reviews_database(const std::filesystem::path& app_database) {
  if (auto prepared = base::prepare_database(app_database, base::MAIN_SCHEMA_SQL); !prepared) {
    return std::unexpected(prepared.error());
  }
  auto connection = base::Connection::open(app_database);
  if (!connection) return fail_correction(connection.error());
  return std::move(*connection);
}

base::Result<base::Connection> open_correction_reviews_database() {
  return open_correction_reviews_database(base::app_database_path());
}

base::Result<void> store_ai_correction_review(base::Connection& connection, std::string_view task_id,
                                              std::int32_t workspace_id, std::string_view media_file_path,
                                              std::string_view source_key, std::string_view payload_json) {
  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return fail_correction(transaction.error());
  if (auto staled = connection.execute(kStaleOtherSourcesSql, workspace_id, media_file_path, source_key); !staled) {
    return fail_correction(staled.error());
  }
  if (auto inserted = connection.execute(kInsertReviewSql, task_id, workspace_id, media_file_path, source_key,
                                         payload_json);
      !inserted) {
    return fail_correction(inserted.error());
  }
  if (auto committed = transaction->commit(); !committed) return fail_correction(committed.error());
  return {};
}

base::Result<std::vector<std::string>> list_pending_correction_reviews(base::Connection& connection) {
  auto select = connection.prepare(kListPendingSql);
  if (!select) return fail_correction(select.error());
  auto payloads = select->fetch_all([](const base::Row& row) { return row.get<std::string>(0); });
  if (!payloads) return fail_correction(payloads.error());
  return std::move(*payloads);
}

base::Result<std::optional<std::string>> load_pending_correction_review(base::Connection& connection,
                                                                        std::string_view task_id) {
  auto payload = connection.query_optional_value<std::string>(kLoadPendingSql, task_id);
  if (!payload) return fail_correction(payload.error());
  return std::move(*payload);
}

base::Result<bool> update_correction_review_status(base::Connection& connection, std::string_view task_id,
                                                   std::string_view status) {
  if (std::find(kFinalStatuses.begin(), kFinalStatuses.end(), status) == kFinalStatuses.end()) {
    return base::fail(ai_correction_error("invalid review status"));
  }
  if (auto updated = connection.execute(kUpdateStatusSql, status, task_id); !updated) {
    return fail_correction(updated.error());
  }
  return connection.changes() > 0;
}

base::Result<bool> has_applied_correction(base::Connection& connection, std::int32_t workspace_id,
                                          std::string_view media_file_path) {
  auto found =
      connection.query_value<bool>(kHasAppliedSql, workspace_id, media_file_path, workspace_id, media_file_path);
  if (!found) return fail_correction(found.error());
  return *found;
}

base::Result<void> insert_correction_confirmation(base::Connection& connection, std::string_view task_id,
                                                  std::int32_t workspace_id, std::string_view media_file_path,
                                                  std::string_view payload_json, std::string_view owner_key_hash) {
  if (auto inserted = connection.execute(kInsertConfirmationSql, task_id, workspace_id, media_file_path, payload_json,
                                         owner_key_hash);
      !inserted) {
    return fail_correction(inserted.error());
  }
  return {};
}

base::Result<std::vector<UnsyncedCorrectionConfirmation>> list_unsynced_correction_confirmations(
    base::Connection& connection, std::string_view owner_key_hash) {
  auto select = connection.prepare(kListUnsyncedSql);
  if (!select) return fail_correction(select.error());
  auto rows = select->bind_all(owner_key_hash)
                  .fetch_all([](const base::Row& row) -> base::Result<UnsyncedCorrectionConfirmation> {
                    auto columns = row.columns<std::string, std::string>();
                    if (!columns) return std::unexpected(columns.error());
                    auto& [task_id, payload_json] = *columns;
                    return UnsyncedCorrectionConfirmation{std::move(task_id), std::move(payload_json)};
                  });
  if (!rows) return fail_correction(rows.error());
  return std::move(*rows);
}

base::Result<bool> mark_correction_confirmation_synced(base::Connection& connection, std::string_view task_id) {
  if (auto updated = connection.execute(kMarkSyncedSql, task_id); !updated) return fail_correction(updated.error());
  return connection.changes() > 0;
}

base::Result<void> record_applied_shared_correction(base::Connection& connection, std::string_view task_id,
                                                    std::int32_t workspace_id, std::string_view media_file_path,
                                                    std::string_view source_key, std::string_view payload_json) {
  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return fail_correction(transaction.error());
  if (auto staled = connection.execute(kStaleAllPendingSql, workspace_id, media_file_path); !staled) {
    return fail_correction(staled.error());
  }
  if (auto inserted = connection.execute(kInsertAppliedSql, task_id, workspace_id, media_file_path, source_key,
                                         payload_json);
      !inserted) {
    return fail_correction(inserted.error());
  }
  if (auto committed = transaction->commit(); !committed) return fail_correction(committed.error());
  return {};
}

}  // namespace veltra::models
