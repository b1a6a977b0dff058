// The duplicate repair over `project_spaces`: one read, one canonicalisation per row, one transaction.
#include "veltra/models/workspaces/duplicate_workspace_repair.hpp"

#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "veltra/base/text/unicode.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::models {

namespace fs = std::filesystem;

namespace {

struct ListedRow {
  std::int64_t id = 0;
  std::string local_path;
};

// Gives the kept row the canonical path text. `local_path` is unique, so when another row already
// holds that text (a duplicate being archived in this run, or one archived before) the two rows swap
// their texts: both name the same folder, the archived one keeps naming it, and a later registration of
// the canonical folder finds the kept row instead of bringing the archived one back.
base::Result<void> normalize_kept_path(base::Connection& connection, const ListedRow& kept,
                                       const std::string& canonical_text) {
  auto holder = connection.query_optional_value<std::int64_t>(
      "SELECT id FROM project_spaces WHERE local_path = ? AND id <> ?", canonical_text, kept.id);
  if (!holder) return std::unexpected(holder.error());
  if (*holder) {
    // A text no folder path can be (paths never hold NUL) parks the holder's path during the swap.
    const std::string parked = kept.local_path + std::string(1, '\0') + "repair-" + std::to_string(**holder);
    auto parked_ok = connection.execute("UPDATE project_spaces SET local_path = ? WHERE id = ?", parked, **holder);
    if (!parked_ok) return parked_ok;
  }
  auto ran = connection.execute("UPDATE project_spaces SET local_path = ? WHERE id = ?", canonical_text, kept.id);
  if (!ran) return ran;
  if (*holder) {
    return connection.execute("UPDATE project_spaces SET local_path = ? WHERE id = ?", kept.local_path, **holder);
  }
  return {};
}

}  // namespace

base::Result<std::int32_t> repair_duplicate_workspaces(const fs::path& app_database) {
  std::error_code ec;
  (void)fs::status(app_database, ec);
  if (ec) return 0;

  auto connection = open_workspace_database(app_database);
  if (!connection) return std::unexpected(connection.error());

  auto select = connection->prepare(
      "SELECT id, local_path FROM project_spaces WHERE is_archived = 0 ORDER BY updated_at DESC, id DESC");
  if (!select) return base::fail_with("Failed to list workspaces for archive: ", select.error());
  auto rows = select->fetch_all([](const base::Row& row) -> base::Result<ListedRow> {
    auto id = row.get<std::int64_t>(0);
    if (!id) return std::unexpected(id.error());
    auto path = row.get<std::string>(1);
    if (!path) return std::unexpected(path.error());
    return ListedRow{*id, std::move(*path)};
  });
  if (!rows) return base::fail_with("Failed to list workspaces for archive: ", rows.error());

  // Canonical folder -> its rows, most recently updated first (the order of the query).
  std::map<fs::path, std::vector<ListedRow>> groups;
  for (ListedRow& row : *rows) {
    std::error_code canonical_ec;
    fs::path canonical = fs::canonical(fs::path(row.local_path), canonical_ec);
    if (canonical_ec) continue;
    groups[std::move(canonical)].push_back(std::move(row));
  }

  auto transaction = connection->begin(base::TransactionKind::immediate);
  if (!transaction) return base::fail_with("Failed to begin workspace archive: ", transaction.error());
  std::int32_t archived = 0;
  for (const auto& [canonical, members] : groups) {
    const ListedRow& kept = members.front();
    const std::string& canonical_text = canonical.native();
    if (fs::path(kept.local_path) != canonical && base::is_valid_utf8(canonical_text)) {
      auto normalized = normalize_kept_path(*connection, kept, canonical_text);
      if (!normalized) {
        return base::fail(fmt::format("Failed to normalize workspace {}: {}", kept.id, normalized.error().message));
      }
    }
    for (std::size_t i = 1; i < members.size(); ++i) {
      auto ran = connection->execute("UPDATE project_spaces SET is_archived = 1 WHERE id = ?", members[i].id);
      if (!ran) {
        return base::fail(fmt::format("Failed to archive workspace {}: {}", members[i].id, ran.error().message));
      }
      ++archived;
    }
  }
  if (auto committed = transaction->commit(); !committed) {
    return base::fail_with("Failed to commit workspace archive: ", committed.error());
  }
  return archived;
}

}  // namespace veltra::models
