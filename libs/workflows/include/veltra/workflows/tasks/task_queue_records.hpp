// The task list and the queue's answers to the front end: one task execution as the list shows it, a
// download's pending question about the resolution, the processing state of platform favourites and
// the result of queuing one.
//
// Invariants: keys are camelCase; unknown keys are skipped. Times and token counts that SQLite keeps as
// 64-bit integers are registered for the front end as 64-bit floats; `canRetry` is false until the task
// list's retry check sets it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::workflows {

// One task execution as the task list shows it.
struct TaskExecutionListItem {
  std::string id;
  std::optional<std::int32_t> project_space_id;
  std::string task_type;
  std::string status;
  bool can_retry = false;  // filled by the task list from its retry check
  std::optional<std::string> engine_name;
  std::optional<std::string> parameters_json;
  std::optional<std::string> result_json;
  std::optional<std::int64_t> input_tokens;
  std::optional<std::int64_t> output_tokens;
  std::optional<std::string> error_message;
  std::optional<double> progress;
  std::optional<std::int64_t> queued_at;
  std::optional<std::int64_t> started_at;
  std::optional<std::int64_t> completed_at;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const TaskExecutionListItem&) const = default;
};
constexpr auto describe_type(std::type_identity<TaskExecutionListItem>) {
  using namespace veltra::base;
  using R = TaskExecutionListItem;
  return record<R>("TaskExecutionListItem")
      .fields(required_field("id", &R::id),
              optional_field("projectSpaceId", &R::project_space_id),
              required_field("taskType", &R::task_type),
              required_field("status", &R::status),
              defaulted_field("canRetry", &R::can_retry),
              optional_field("engineName", &R::engine_name),
              optional_field("parametersJson", &R::parameters_json),
              optional_field("resultJson", &R::result_json),
              optional_field("inputTokens", &R::input_tokens).exported_as("f64"),
              optional_field("outputTokens", &R::output_tokens).exported_as("f64"),
              optional_field("errorMessage", &R::error_message),
              optional_field("progress", &R::progress),
              optional_field("queuedAt", &R::queued_at).exported_as("f64").doc("Epoch milliseconds; exported as f64 because SQLite keeps them as i64."),
              optional_field("startedAt", &R::started_at).exported_as("f64"),
              optional_field("completedAt", &R::completed_at).exported_as("f64"),
              required_field("createdAt", &R::created_at).exported_as("f64"),
              required_field("updatedAt", &R::updated_at).exported_as("f64"));
}

// A download's pending question to the user about the resolution.
struct DownloadResolutionRequest {
  std::string request_id;
  std::uint32_t limit = 0;
  std::optional<std::uint32_t> available;
  bool operator==(const DownloadResolutionRequest&) const = default;
};
constexpr auto describe_type(std::type_identity<DownloadResolutionRequest>) {
  using namespace veltra::base;
  using R = DownloadResolutionRequest;
  return record<R>("DownloadResolutionRequest")
      .fields(required_field("requestId", &R::request_id),
              required_field("limit", &R::limit),
              optional_field("available", &R::available));
}

// The state of one platform favourite in the workspace.
struct FavoriteVideoState {
  std::string video_id;
  std::string status;
  std::optional<std::string> relative_path;
  bool has_summary = false;
  bool operator==(const FavoriteVideoState&) const = default;
};
constexpr auto describe_type(std::type_identity<FavoriteVideoState>) {
  using namespace veltra::base;
  using R = FavoriteVideoState;
  return record<R>("FavoriteVideoState")
      .fields(required_field("videoId", &R::video_id),
              required_field("status", &R::status),
              optional_field("relativePath", &R::relative_path),
              required_field("hasSummary", &R::has_summary));
}

// The result of queuing one platform favourite for processing.
struct FavoriteEnqueueResult {
  std::optional<std::string> task_id;
  std::optional<std::string> relative_path;
  bool operator==(const FavoriteEnqueueResult&) const = default;
};
constexpr auto describe_type(std::type_identity<FavoriteEnqueueResult>) {
  using namespace veltra::base;
  using R = FavoriteEnqueueResult;
  return record<R>("FavoriteEnqueueResult")
      .fields(optional_field("taskId", &R::task_id),
              optional_field("relativePath", &R::relative_path));
}

}  // namespace veltra::workflows

// Built once, in src/tasks/task_queue_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::TaskExecutionListItem)
VELTRA_EXTERN_RECORD(veltra::workflows::DownloadResolutionRequest)
VELTRA_EXTERN_RECORD(veltra::workflows::FavoriteVideoState)
VELTRA_EXTERN_RECORD(veltra::workflows::FavoriteEnqueueResult)
