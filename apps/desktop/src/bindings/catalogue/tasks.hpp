// The catalogue group "tasks": the task queue, scheduled tasks, submissions, media processing and
// video sources. Declares the explicit instantiations of their descriptors, which tasks.cpp defines,
// so a unit that includes this header never compiles their JSON readers and writers itself.
#pragma once

#include "bindings/catalogue/descriptor_instances.hpp"
#include "veltra/core/acquisition/video_source_records.hpp"
#include "veltra/core/task_parameters/task_parameter_records.hpp"
#include "veltra/models/schedules/scheduled_task_records.hpp"
#include "veltra/workflows/submission/submission_records.hpp"
#include "veltra/workflows/tasks/task_queue_records.hpp"

// clang-format off
#define VELTRA_CATALOGUE_TASKS(X) \
  X(record, workflows::TaskExecutionListItem) \
  X(enumeration, core::ShotVisualAnalysisMode) \
  X(record, workflows::DownloadResolutionRequest) \
  X(record, models::ScheduledTaskRecord) \
  X(record, models::ScheduledTaskRunRecord) \
  X(record, workflows::Submission) \
  X(record, workflows::DesktopSubmissionOptions) \
  X(record, core::MediaProcessingRequest) \
  X(record, core::VideoSource)
// clang-format on

namespace veltra {
VELTRA_CATALOGUE_TASKS(VELTRA_DECLARE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
