// The catalogue group "workspaces": workspaces, their file trees and imported files, and the records
// of workspace videos. Declares the explicit instantiations of their descriptors, which workspaces.cpp
// defines, so a unit that includes this header never compiles their JSON readers and writers itself.
#pragma once

#include "bindings/catalogue/descriptor_instances.hpp"
#include "commands/command_records.hpp"
#include "veltra/core/workspace_files/workspace_file_records.hpp"
#include "veltra/models/workspaces/workspace_records.hpp"

// clang-format off
#define VELTRA_CATALOGUE_WORKSPACES(X) \
  X(record, models::WorkspaceRecord) \
  X(record, desktop::commands::CreateWorkspaceResult) \
  X(record, core::WorkspaceTreeSnapshot) \
  X(record, core::WorkspaceTreeNode) \
  X(record, core::WorkspaceTreeSearchResult) \
  X(record, core::ImportedFile) \
  X(record, desktop::commands::WorkspaceVideoCard) \
  X(record, desktop::commands::WorkspaceCategoryVideo) \
  X(record, desktop::commands::WorkspaceVideoShot) \
  X(record, desktop::commands::WorkspaceVideoHighlight) \
  X(record, desktop::commands::WorkspaceHighlightFile) \
  X(record, desktop::commands::VideoMediaState) \
  X(record, desktop::commands::VideoAudioDiagnostic) \
  X(record, desktop::commands::AudioStreamDiagnostic)
// clang-format on

namespace veltra {
VELTRA_CATALOGUE_WORKSPACES(VELTRA_DECLARE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
