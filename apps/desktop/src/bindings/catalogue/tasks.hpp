// The catalogue group "tasks": the task queue, scheduled tasks, submissions, media processing and
// video sources. Lists the types for the front-end registration; each type's descriptor is built
// once, in the module that declares it.
#pragma once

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

