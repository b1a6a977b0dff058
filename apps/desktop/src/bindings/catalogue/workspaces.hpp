// The catalogue group "workspaces": workspaces, their file trees and imported files, and the
// records of workspace videos. Lists the types for the front-end registration; each type's
// descriptor is built once, in the module that declares it.
#pragma once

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

