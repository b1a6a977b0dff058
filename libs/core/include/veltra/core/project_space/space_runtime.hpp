// The per-workspace space runtime and its media leases.
//
// One runtime per workspace id lives for the whole process (`space_runtime`). It holds the download
// lock (URL processing of the workspace holds it while it works), the media lock (space protection,
// lease taking, moves, renames and deletes of tree entries, folder creation and video restore run
// under it, one at a time) and the lease table.
//
// A lease marks a cached video as in use, for every process on the machine: its holder keeps a
// shared flock on the video's lease file, `leases/<sha256 of the key>.lock` in the workspace's hidden
// directory, for as long as the lease lives; eviction takes an exclusive lock without waiting and
// passes the video by when it cannot. The key is the video's relative path as stored in
// `video_cache`, or "*" for every cached video of the workspace. Lease files are empty and never
// deleted; the operating system drops a lease's lock when its process ends.
//
// Lock order: runtime map (lookup only) -> media lock -> "*" lease file -> a video's lease file ->
// lease table. The media lock is the only one held across waits; `release_media_lease` takes only the
// lease table lock, so a lease can end while another operation holds the media lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/files/lock_file.hpp"

namespace veltra::core {

// The lease key that stands for every cached video of a workspace.
inline constexpr std::string_view kAllVideosLeaseKey = "*";

// The lease file of `key` in the workspace at `root`, after creating the `leases` folder of its hidden
// directory. Error: the system's text.
base::Result<std::filesystem::path> lease_file_path(const std::filesystem::path& root, std::string_view key);

class SpaceRuntime {
 public:
  // Shared by reference: URL processing keeps it beyond one lookup.
  const std::shared_ptr<std::mutex>& download_lock() const { return download_lock_; }
  std::mutex& media_lock() { return media_lock_; }

  // Records a lease on `key` (holding `file`'s shared lock when given) and returns its token, a
  // random version 4 UUID.
  std::string add_lease(std::string key, std::optional<base::LockFile> file);
  // Forgets the token's lease and closes its file; an unknown token changes nothing.
  void remove_lease(std::string_view token);
  // Whether a lease of this runtime covers `key`: a lease on "*" or on `key` itself.
  bool has_lease_covering(std::string_view key) const;

 private:
  struct Lease {
    std::string key;
    std::optional<base::LockFile> file;
  };
  std::shared_ptr<std::mutex> download_lock_ = std::make_shared<std::mutex>();
  std::mutex media_lock_;
  mutable std::mutex leases_mutex_;
  std::unordered_map<std::string, Lease> leases_;
};

// The runtime of a workspace, created on first use and kept for the life of the process.
std::shared_ptr<SpaceRuntime> space_runtime(std::int32_t workspace_id);

// Takes a lease on `key` under the media lock: opens the key's lease file and waits for its shared
// lock. Returns the lease token. Error: the text of `project_media_error_message` for the failure
// (the detail is logged).
base::Result<std::string> take_media_lease(SpaceRuntime& runtime, const std::filesystem::path& root,
                                           std::string_view key);

// Ends the token's lease (its lock drops); an unknown or already released token does nothing.
void release_media_lease(SpaceRuntime& runtime, std::string_view token);

}  // namespace veltra::core
