// Space runtimes (one per workspace id, never dropped) and the lease table of each.
#include "veltra/core/project_space/space_runtime.hpp"

#include <map>
#include <system_error>

#include "veltra/base/crypto/sha256_digest.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/text/uuid.hpp"
#include "veltra/core/project_space/space_protection.hpp"

namespace veltra::core {

namespace fs = std::filesystem;

base::Result<fs::path> lease_file_path(const fs::path& root, std::string_view key) {
  auto hidden = base::workspace_hidden_dir(root);
  if (!hidden) return std::unexpected(hidden.error());
  const fs::path folder = *hidden / "leases";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return base::fail(ec.message());
  return folder / (base::sha256_hex_digest(key) + ".lock");
}

std::string SpaceRuntime::add_lease(std::string key, std::optional<base::LockFile> file) {
  std::string token = base::uuid_v4();
  std::lock_guard lock(leases_mutex_);
  leases_.insert_or_assign(token, Lease{std::move(key), std::move(file)});
  return token;
}

void SpaceRuntime::remove_lease(std::string_view token) {
  std::optional<Lease> ended;
  {
    std::lock_guard lock(leases_mutex_);
    auto it = leases_.find(std::string(token));
    if (it == leases_.end()) return;
    ended = std::move(it->second);
    leases_.erase(it);
  }
  // The lease file closes here, outside the table lock.
}

bool SpaceRuntime::has_lease_covering(std::string_view key) const {
  std::lock_guard lock(leases_mutex_);
  for (const auto& [token, lease] : leases_) {
    if (lease.key == kAllVideosLeaseKey || lease.key == key) return true;
  }
  return false;
}

std::shared_ptr<SpaceRuntime> space_runtime(std::int32_t workspace_id) {
  static std::mutex map_mutex;
  static std::map<std::int32_t, std::shared_ptr<SpaceRuntime>> runtimes;
  std::lock_guard lock(map_mutex);
  auto& runtime = runtimes[workspace_id];
  if (!runtime) runtime = std::make_shared<SpaceRuntime>();
  return runtime;
}

base::Result<std::string> take_media_lease(SpaceRuntime& runtime, const fs::path& root, std::string_view key) {
  std::lock_guard media(runtime.media_lock());
  auto path = lease_file_path(root, key);
  if (!path) return base::fail(project_media_error_message(path.error().message));
  auto file = base::LockFile::acquire(*path, base::LockMode::shared);
  if (!file) return base::fail(project_media_error_message(file.error().message));
  return runtime.add_lease(std::string(key), std::move(*file));
}

void release_media_lease(SpaceRuntime& runtime, std::string_view token) { runtime.remove_lease(token); }

}  // namespace veltra::core
