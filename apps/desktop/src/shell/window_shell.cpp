// The workspace scopes on top of any window shell.
#include "shell/window_shell.hpp"

#include <system_error>

#include <fmt/core.h>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::desktop::shell {

namespace fs = std::filesystem;

base::Result<void> allow_workspace_scopes(WindowShell& shell, std::string_view folder) {
  std::error_code ec;
  const fs::path root = fs::canonical(fs::path(folder), ec);
  if (ec) {
    return base::fail(
        fmt::format("Failed to resolve workspace directory {} for scope permissions: {}", folder, ec.message()));
  }
  auto hidden = base::workspace_hidden_dir(root);
  if (!hidden) return std::unexpected(hidden.error());
  for (const fs::path& directory : {root, *hidden}) {
    const std::string text = base::to_valid_utf8(directory.native());
    if (auto allowed = shell.allow_directory_in_fs_scope(directory); !allowed) {
      return base::fail(fmt::format("Failed to allow directory {} in fs scope: {}", text, allowed.error().message));
    }
    if (auto allowed = shell.allow_directory_in_asset_scope(directory); !allowed) {
      return base::fail(fmt::format("Failed to allow directory {} in asset scope: {}", text, allowed.error().message));
    }
  }
  return {};
}

}  // namespace veltra::desktop::shell
