// The JSON descriptors of the types declared in scheduled_task_records.hpp, built once for the whole program.
#include "veltra/models/schedules/scheduled_task_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::models::ScheduledTaskRecord)
VELTRA_INSTANTIATE_RECORD(veltra::models::ScheduledTaskRunRecord)
