// The per-workspace runtime shared by every operation of one process on one workspace: the download
// lock (held while a link is being processed into the workspace) and the media lock, under which
// media-changing operations (tree moves, renames, deletes, folder creation, lease taking) run one at a
// time. Other workspaces are never blocked.
//
// Invariants: one runtime per workspace id for the life of the process, created on first request;
// the map is guarded by its own mutex, held only for the lookup.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace veltra::core {

struct SpaceRuntime {
  std::shared_ptr<std::mutex> download_lock = std::make_shared<std::mutex>();
  std::mutex media_lock;
};

// The runtime of `workspace_id`, created on first use. Never fails.
std::shared_ptr<SpaceRuntime> space_runtime(std::int32_t workspace_id);

}  // namespace veltra::core
