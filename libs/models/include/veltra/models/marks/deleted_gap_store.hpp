// The deleted gaps of a transcript (`transcript_deleted_gaps` in the workspace database): the gaps
// between segments that the user cut, each named by a key that the front end makes.
//
// Invariants:
//   - Keys are opaque texts, stored and compared byte for byte; one row per (transcript, key).
//   - Keys load in the order in which they were first stored: marking a stored key again only moves
//     its `updated_at`, so it keeps its row and its place.
//   - Every write is one transaction that stamps the transcript's `updated_at` (whole seconds from the
//     process clock, one value per call) as its last step; a failed write rolls back completely. An
//     empty list writes nothing and stamps nothing.
//   - Errors are the localised `rust.transcript_marks.error.*` texts with SQLite's message as
//     `{{error}}`, except the stamp's plain "Failed to touch transcript updated_at: <sqlite>"; nothing
//     is logged.
//
// Workload: the transcript commands, a few keys per call, on a connection that the caller holds for one
// operation; statements come from the connection's cache, one commit per call.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// The gap keys of `transcript_id`, in the order of their rows. Errors: `load_deleted_gaps`.
base::Result<std::vector<std::string>> load_deleted_gap_keys(base::Connection& connection, std::int64_t transcript_id);

// Stores `gap_keys` for `transcript_id` in list order (a stored key keeps its row), then stamps the
// transcript; all in one transaction. Errors: `open_deleted_gaps_transaction`, `persist_deleted_gap`
// (also for a transcript that does not exist), the touch's text, `commit_deleted_gaps_transaction`.
base::Result<void> persist_deleted_gaps(base::Connection& connection, std::int64_t transcript_id,
                                        std::span<const std::string> gap_keys);

// Removes `gap_keys` of `transcript_id` (a key that is not stored is no error), then stamps the
// transcript; all in one transaction. Errors: `open_deleted_gaps_transaction`, `delete_deleted_gap`,
// the touch's text, `commit_deleted_gaps_transaction`.
base::Result<void> delete_deleted_gaps(base::Connection& connection, std::int64_t transcript_id,
                                       std::span<const std::string> gap_keys);

}  // namespace veltra::models
