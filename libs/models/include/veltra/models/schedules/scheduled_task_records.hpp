// Scheduled tasks and their runs as the schedule commands return them.
//
// Invariants: keys are camelCase; unknown keys are skipped. Times are milliseconds since the Unix epoch,
// kept by SQLite as 64-bit integers and registered for the front end as 64-bit floats.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::models {

// A scheduled task: its kind, workspace, channel, repetition, time, state and times.
struct ScheduledTaskRecord {
  std::int32_t id = 0;
  std::string task_kind;
  std::int32_t workspace_id = 0;
  std::optional<std::string> channel_url;
  std::string repeat_rule;
  std::vector<std::int32_t> repeat_days;
  std::string scheduled_time;
  bool enabled = false;
  std::optional<std::int64_t> last_run_at;
  std::int64_t next_run_at = 0;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const ScheduledTaskRecord&) const = default;
};
constexpr auto describe_type(std::type_identity<ScheduledTaskRecord>) {
  using namespace veltra::base;
  using R = ScheduledTaskRecord;
  return record<R>("ScheduledTaskRecord")
      .fields(required_field("id", &R::id),
              required_field("taskKind", &R::task_kind),
              required_field("workspaceId", &R::workspace_id),
              optional_field("channelUrl", &R::channel_url),
              required_field("repeatRule", &R::repeat_rule),
              required_field("repeatDays", &R::repeat_days),
              required_field("scheduledTime", &R::scheduled_time),
              required_field("enabled", &R::enabled),
              optional_field("lastRunAt", &R::last_run_at).exported_as("f64"),
              required_field("nextRunAt", &R::next_run_at).exported_as("f64"),
              required_field("createdAt", &R::created_at).exported_as("f64"),
              required_field("updatedAt", &R::updated_at).exported_as("f64"));
}

// One run of a scheduled task.
struct ScheduledTaskRunRecord {
  std::int32_t id = 0;
  std::int32_t task_id = 0;
  std::string status;
  std::optional<std::string> detail;
  std::int32_t queued_count = 0;
  std::int64_t started_at = 0;
  std::optional<std::int64_t> completed_at;
  bool operator==(const ScheduledTaskRunRecord&) const = default;
};
constexpr auto describe_type(std::type_identity<ScheduledTaskRunRecord>) {
  using namespace veltra::base;
  using R = ScheduledTaskRunRecord;
  return record<R>("ScheduledTaskRunRecord")
      .fields(required_field("id", &R::id),
              required_field("taskId", &R::task_id),
              required_field("status", &R::status),
              optional_field("detail", &R::detail),
              required_field("queuedCount", &R::queued_count),
              required_field("startedAt", &R::started_at).exported_as("f64"),
              optional_field("completedAt", &R::completed_at).exported_as("f64"));
}

}  // namespace veltra::models

// Built once, in src/schedules/scheduled_task_records.cpp.
VELTRA_EXTERN_RECORD(veltra::models::ScheduledTaskRecord)
VELTRA_EXTERN_RECORD(veltra::models::ScheduledTaskRunRecord)
