// The process-wide map of workspace runtimes.
#include "veltra/core/project_space/space_runtime.hpp"

#include <map>

namespace veltra::core {

std::shared_ptr<SpaceRuntime> space_runtime(std::int32_t workspace_id) {
  static std::mutex map_mutex;
  static std::map<std::int32_t, std::shared_ptr<SpaceRuntime>> runtimes;
  std::lock_guard lock(map_mutex);
  std::shared_ptr<SpaceRuntime>& runtime = runtimes[workspace_id];
  if (!runtime) runtime = std::make_shared<SpaceRuntime>();
  return runtime;
}

}  // namespace veltra::core
