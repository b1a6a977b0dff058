// Scheduled tasks and their runs as the schedule commands return them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::models {

// A scheduled task: its kind, workspace and channel, its repetition rule, days and time, whether it is enabled, and its last, next, creation and update times.
struct ScheduledTaskRecord {
  std::int32_t id = 0;
  std::string task_kind;
  std::int32_t workspace_id = 0;
  std::optional<std::string> channel_url;
  std::string repeat_rule;
  std::vector<std::int32_t> repeat_days;
  std::string scheduled_time;
  bool enabled = false;
  std::optional<double> last_run_at;
  double next_run_at = 0;
  double created_at = 0;
  double updated_at = 0;
};
constexpr auto describe_type(std::type_identity<ScheduledTaskRecord>) {
  using namespace veltra::core;
  return record<ScheduledTaskRecord>("ScheduledTaskRecord")
      .fields(required_field("id", &ScheduledTaskRecord::id),
              required_field("taskKind", &ScheduledTaskRecord::task_kind),
              required_field("workspaceId", &ScheduledTaskRecord::workspace_id),
              required_field("channelUrl", &ScheduledTaskRecord::channel_url),
              required_field("repeatRule", &ScheduledTaskRecord::repeat_rule),
              required_field("repeatDays", &ScheduledTaskRecord::repeat_days),
              required_field("scheduledTime", &ScheduledTaskRecord::scheduled_time),
              required_field("enabled", &ScheduledTaskRecord::enabled),
              required_field("lastRunAt", &ScheduledTaskRecord::last_run_at),
              required_field("nextRunAt", &ScheduledTaskRecord::next_run_at),
              required_field("createdAt", &ScheduledTaskRecord::created_at),
              required_field("updatedAt", &ScheduledTaskRecord::updated_at));
}

// One run of a scheduled task: its status and detail, the number of tasks it queued, and its start and completion times.
struct ScheduledTaskRunRecord {
  std::int32_t id = 0;
  std::int32_t task_id = 0;
  std::string status;
  std::optional<std::string> detail;
  std::int32_t queued_count = 0;
  double started_at = 0;
  std::optional<double> completed_at;
};
constexpr auto describe_type(std::type_identity<ScheduledTaskRunRecord>) {
  using namespace veltra::core;
  return record<ScheduledTaskRunRecord>("ScheduledTaskRunRecord")
      .fields(required_field("id", &ScheduledTaskRunRecord::id),
              required_field("taskId", &ScheduledTaskRunRecord::task_id),
              required_field("status", &ScheduledTaskRunRecord::status),
              required_field("detail", &ScheduledTaskRunRecord::detail),
              required_field("queuedCount", &ScheduledTaskRunRecord::queued_count),
              required_field("startedAt", &ScheduledTaskRunRecord::started_at),
              required_field("completedAt", &ScheduledTaskRunRecord::completed_at));
}

}  // namespace veltra::models
