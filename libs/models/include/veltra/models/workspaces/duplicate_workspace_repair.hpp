// Repair of a folder registered more than once: `project_spaces` keeps one row per path text, but two
// texts ("/data/clips" and "/data/./clips/", or a link and its target) can name one folder. The repair
// groups the listed rows by the canonical form of their folder, keeps the most recently updated row of
// each group (the higher id among equal times) with its path rewritten to the canonical form, and
// archives the others.
//
// Workload: one run reads every listed row once, canonicalises each path (one file-system lookup per
// row) and writes all its changes in a single transaction on its own connection, so other readers see
// either none or all of them. Rows whose folder cannot be canonicalised (gone, unreadable) are left as
// they are and join no group.
#pragma once

#include <cstdint>
#include <filesystem>

#include "veltra/base/errors/result.hpp"

namespace veltra::models {

// Archives the duplicate registrations of `app_database` and returns how many it archived; 0 without
// opening anything when the file cannot be inspected (it does not exist yet). Errors: the opener's text
// ("Failed to open workspace database: ..."), "Failed to list workspaces for archive: ", "Failed to begin
// workspace archive: ", "Failed to normalize workspace <id>: ", "Failed to archive workspace <id>: " or
// "Failed to commit workspace archive: ", each followed by the database's text; on any error after the
// transaction began nothing of the run remains.
base::Result<std::int32_t> repair_duplicate_workspaces(const std::filesystem::path& app_database);

}  // namespace veltra::models
