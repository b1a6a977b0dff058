// Automatic index submissions and the stand-in queue.
#include "veltra/core/indexing/automatic_index_queue.hpp"

#include <nlohmann/json.hpp>

#include "veltra/base/text/unicode.hpp"

namespace veltra::core {

std::string automatic_index_parameters(std::int32_t workspace_id, std::string_view relative_path) {
  // nlohmann::json keeps object members sorted by name, which is the required order.
  nlohmann::json parameters = nlohmann::json::object();
  parameters["lightweight"] = true;
  parameters["relativePath"] = base::to_valid_utf8(relative_path);
  parameters["workspaceId"] = workspace_id;
  return parameters.dump();
}

IndexTaskSubmission automatic_index_submission(std::int32_t workspace_id, std::string_view relative_path) {
  IndexTaskSubmission submission;
  submission.project_space_id = workspace_id;
  submission.task_type = std::string(kWorkspaceIndexTaskType);
  submission.engine_name = std::string(kWorkspaceIndexEngineName);
  submission.parameters_json = automatic_index_parameters(workspace_id, relative_path);
  return submission;
}

base::Result<std::string> UnavailableAutomaticIndexQueue::submit(const IndexTaskSubmission&) {
  return base::fail("Task queue is not available; the file will be indexed when the workspace is indexed");
}

}  // namespace veltra::core
