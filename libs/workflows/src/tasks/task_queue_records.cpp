// The JSON descriptors of the types declared in task_queue_records.hpp, built once for the whole program.
#include "veltra/workflows/tasks/task_queue_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::workflows::TaskExecutionListItem)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::DownloadResolutionRequest)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::FavoriteVideoState)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::FavoriteEnqueueResult)
