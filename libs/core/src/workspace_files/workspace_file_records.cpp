// The JSON descriptors of the types declared in workspace_file_records.hpp, built once for the whole program.
#include "veltra/core/workspace_files/workspace_file_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::core::WorkspaceTreeNode)
VELTRA_INSTANTIATE_RECORD(veltra::core::WorkspaceTreeSnapshot)
VELTRA_INSTANTIATE_RECORD(veltra::core::WorkspaceTreeSearchResult)
VELTRA_INSTANTIATE_RECORD(veltra::core::ImportedFile)
