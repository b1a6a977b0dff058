// Records of the task queue as the front end sees them: one task of the task list, the state of a
// platform favourite, the result of queuing one, and a pending download-resolution question.
// Times are epoch milliseconds as 64-bit floats (SQLite keeps them as 64-bit integers).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "veltra/core/record.hpp"

namespace veltra::workflows {

// The state of one platform favourite in the workspace: its processing status, the path of its media when there is one, and whether it has a summary.
struct FavoriteVideoState {
  std::string video_id;
  std::string status;
  std::optional<std::string> relative_path;
  bool has_summary = false;
};
constexpr auto describe_type(std::type_identity<FavoriteVideoState>) {
  using namespace veltra::core;
  return record<FavoriteVideoState>("FavoriteVideoState")
      .fields(required_field("videoId", &FavoriteVideoState::video_id),
              required_field("status", &FavoriteVideoState::status),
              required_field("relativePath", &FavoriteVideoState::relative_path),
              required_field("hasSummary", &FavoriteVideoState::has_summary));
}

// The result of queuing one platform favourite for processing: the id of the task and the path of the media, each where there is one.
struct FavoriteEnqueueResult {
  std::optional<std::string> task_id;
  std::optional<std::string> relative_path;
};
constexpr auto describe_type(std::type_identity<FavoriteEnqueueResult>) {
  using namespace veltra::core;
  return record<FavoriteEnqueueResult>("FavoriteEnqueueResult")
      .fields(required_field("taskId", &FavoriteEnqueueResult::task_id),
              required_field("relativePath", &FavoriteEnqueueResult::relative_path));
}

// One task execution as the task list shows it.
struct TaskExecutionListItem {
  std::string id;
  std::optional<std::int32_t> project_space_id;
  std::string task_type;
  std::string status;
  std::optional<bool> can_retry;
  std::optional<std::string> engine_name;
  std::optional<std::string> parameters_json;
  std::optional<std::string> result_json;
  std::optional<double> input_tokens;
  std::optional<double> output_tokens;
  std::optional<std::string> error_message;
  std::optional<double> progress;
  std::optional<double> queued_at;
  std::optional<double> started_at;
  std::optional<double> completed_at;
  double created_at = 0;
  double updated_at = 0;
};
constexpr auto describe_type(std::type_identity<TaskExecutionListItem>) {
  using namespace veltra::core;
  return record<TaskExecutionListItem>("TaskExecutionListItem")
      .fields(required_field("id", &TaskExecutionListItem::id),
              required_field("projectSpaceId", &TaskExecutionListItem::project_space_id),
              required_field("taskType", &TaskExecutionListItem::task_type),
              required_field("status", &TaskExecutionListItem::status),
              optional_field("canRetry", &TaskExecutionListItem::can_retry).write(WriteRule::omit_if_absent),
              required_field("engineName", &TaskExecutionListItem::engine_name),
              required_field("parametersJson", &TaskExecutionListItem::parameters_json),
              required_field("resultJson", &TaskExecutionListItem::result_json),
              required_field("inputTokens", &TaskExecutionListItem::input_tokens),
              required_field("outputTokens", &TaskExecutionListItem::output_tokens),
              required_field("errorMessage", &TaskExecutionListItem::error_message),
              required_field("progress", &TaskExecutionListItem::progress),
              required_field("queuedAt", &TaskExecutionListItem::queued_at).doc(" Epoch milliseconds; exported as f64 because SQLite keeps them as i64."),
              required_field("startedAt", &TaskExecutionListItem::started_at),
              required_field("completedAt", &TaskExecutionListItem::completed_at),
              required_field("createdAt", &TaskExecutionListItem::created_at),
              required_field("updatedAt", &TaskExecutionListItem::updated_at));
}

// A download's pending question to the user about the resolution, which the front end answers with `answer_download_resolution_request`: its request id, the limit and, where known, what is available.
struct DownloadResolutionRequest {
  std::string request_id;
  std::uint32_t limit = 0;
  std::optional<std::uint32_t> available;
};
constexpr auto describe_type(std::type_identity<DownloadResolutionRequest>) {
  using namespace veltra::core;
  return record<DownloadResolutionRequest>("DownloadResolutionRequest")
      .fields(required_field("requestId", &DownloadResolutionRequest::request_id),
              required_field("limit", &DownloadResolutionRequest::limit),
              required_field("available", &DownloadResolutionRequest::available));
}

}  // namespace veltra::workflows
