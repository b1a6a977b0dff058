// AI correction reviews and the confirmations of applied ones, in the application database:
// `ai_correction_reviews` (a proposed correction of one media file's transcript, waiting for the
// user) and `correction_confirmations` (accepted corrections waiting to be shared).
//
// Invariants:
//   - A review is created `pending` (or `applied`, for corrections taken over from other users) and
//     moves from `pending` once, to `applied`, `dismissed` or `stale`; every status change is guarded
//     by `status='pending'` in SQL, so concurrent tasks need no lock.
//   - At most one review per workspace, media file and source key; a new review of a media file under
//     another source key makes the file's pending reviews stale in the same transaction.
//   - Inserts never overwrite (ON CONFLICT ... DO NOTHING); rows are never deleted here; `synced` only
//     moves from 0 to 1.
//   - Payloads are stored and returned as JSON text without being read.
//   - Every failure is the localised `rust.ai_correction.failed` text with the cause as `{{error}}`.
//
// Workload: a few statements per correction task or review action, on a connection the caller opens
// with `open_correction_reviews_database` and drops afterwards; statements come from its cache.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// One confirmation waiting to be shared.
struct UnsyncedCorrectionConfirmation {
  std::string task_id;
  std::string payload_json;
  bool operator==(const UnsyncedCorrectionConfirmation&) const = default;
};

// The localised `rust.ai_correction.failed` text with `error` as its `{{error}}`.
std::string ai_correction_error(std::string_view error);

// Prepares the application database at `app_database` with the main schema and opens a connection on
// it. Errors: preparation's text unchanged; `ai_correction_error` of the connection's error.
base::Result<base::Connection> open_correction_reviews_database(const std::filesystem::path& app_database);

// The same on `base::app_database_path()` (the application storage directory must be recorded).
base::Result<base::Connection> open_correction_reviews_database();

// Stores a pending review after marking stale the pending reviews of the same media file under another
// source key, in one transaction. A review for the same media file and source key already stored, in
// any status, is kept and nothing is inserted. Errors: `ai_correction_error` (also for a task id that
// is already used by another review).
base::Result<void> store_ai_correction_review(base::Connection& connection, std::string_view task_id,
                                              std::int32_t workspace_id, std::string_view media_file_path,
                                              std::string_view source_key, std::string_view payload_json);

// The payloads of all pending reviews of all workspaces, oldest first, ties by task id.
base::Result<std::vector<std::string>> list_pending_correction_reviews(base::Connection& connection);

// The payload of review `task_id` while it is pending; none when it is missing or no longer pending.
base::Result<std::optional<std::string>> load_pending_correction_review(base::Connection& connection,
                                                                        std::string_view task_id);

// Moves pending review `task_id` to `status` ("applied", "dismissed" or "stale"); true when the review
// changed, false when it is missing or no longer pending (not an error). Errors: `ai_correction_error`
// of "invalid review status" for any other status, before the database is touched.
base::Result<bool> update_correction_review_status(base::Connection& connection, std::string_view task_id,
                                                   std::string_view status);

// True when the media file has an applied review or any confirmation.
base::Result<bool> has_applied_correction(base::Connection& connection, std::int32_t workspace_id,
                                          std::string_view media_file_path);

// Stores an unsynced confirmation; a second one for the same task id is ignored.
base::Result<void> insert_correction_confirmation(base::Connection& connection, std::string_view task_id,
                                                  std::int32_t workspace_id, std::string_view media_file_path,
                                                  std::string_view payload_json, std::string_view owner_key_hash);

// The oldest (by `created_at`) unsynced confirmations of `owner_key_hash`, at most 20 of them.
base::Result<std::vector<UnsyncedCorrectionConfirmation>> list_unsynced_correction_confirmations(
    base::Connection& connection, std::string_view owner_key_hash);

// Marks confirmation `task_id` as shared; true when a row changed (false: missing or already shared).
base::Result<bool> mark_correction_confirmation_synced(base::Connection& connection, std::string_view task_id);

// Stores corrections taken over from other users as an applied review after marking every pending
// review of the media file stale, in one transaction; nothing is inserted when the task id exists.
// Errors: `ai_correction_error` (also when an applied review would repeat the workspace, media file
// and source key of a stored one; then nothing changes).
base::Result<void> record_applied_shared_correction(base::Connection& connection, std::string_view task_id,
                                                    std::int32_t workspace_id, std::string_view media_file_path,
                                                    std::string_view source_key, std::string_view payload_json);

}  // namespace veltra::models
