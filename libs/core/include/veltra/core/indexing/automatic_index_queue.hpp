// Where the automatic indexing of watched workspaces hands its work: one lightweight
// "workspace_index" task per video file that came into a workspace. The directory watcher decides
// when a file is due (after its debounce, unless suppressed) and calls the queue; the queue puts the
// task into the task execution queue, which de-duplicates it against a live task of the same kind and
// parameters. The application installs the real queue once its task queue is open; until then
// `UnavailableAutomaticIndexQueue` answers every request with an error that the watcher logs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "veltra/base/errors/result.hpp"

namespace veltra::core {

inline constexpr std::string_view kWorkspaceIndexTaskType = "workspace_index";
inline constexpr std::string_view kWorkspaceIndexEngineName = "workspace-indexer";

// One task as the task queue receives it.
struct IndexTaskSubmission {
  std::optional<std::int64_t> project_space_id;  // the workspace id
  std::optional<std::int64_t> media_file_id;     // always none for automatic indexing
  std::string task_type;
  std::string engine_name;
  std::string parameters_json;
  bool operator==(const IndexTaskSubmission&) const = default;
};

// The submission of the automatic index of one file: the workspace as project space, no media file,
// type "workspace_index", engine "workspace-indexer" and `automatic_index_parameters` of the pair.
IndexTaskSubmission automatic_index_submission(std::int32_t workspace_id, std::string_view relative_path);

// The compact JSON text {"lightweight":true,"relativePath":<path>,"workspaceId":<id>} (members in
// this order, no spaces; the path is written unchanged except for the escapes JSON requires, invalid
// UTF-8 replaced by U+FFFD).
std::string automatic_index_parameters(std::int32_t workspace_id, std::string_view relative_path);

// The task queue as automatic indexing sees it. Implementations are called from the watcher's timer
// thread and must be thread-safe.
class AutomaticIndexQueue {
 public:
  virtual ~AutomaticIndexQueue() = default;
  // Queues the task; returns the id of the queued (or reused) task, or the queue's error text.
  virtual base::Result<std::string> submit(const IndexTaskSubmission& submission) = 0;
};

// The queue of a build or a moment without a task queue: every submission fails with
// "Task queue is not available; the file will be indexed when the workspace is indexed".
class UnavailableAutomaticIndexQueue final : public AutomaticIndexQueue {
 public:
  base::Result<std::string> submit(const IndexTaskSubmission& submission) override;
};

}  // namespace veltra::core
