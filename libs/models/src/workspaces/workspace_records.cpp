// The JSON descriptors of the types declared in workspace_records.hpp, built once for the whole program.
#include "veltra/models/workspaces/workspace_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::models::WorkspaceRecord)
VELTRA_INSTANTIATE_RECORD(veltra::models::WorkspaceSpeakerRecord)
VELTRA_INSTANTIATE_RECORD(veltra::models::WorkspaceFaceClusterRecord)
VELTRA_INSTANTIATE_RECORD(veltra::models::ChapterKeyframe)
