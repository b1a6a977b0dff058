// The JSON descriptors of the desktop application's own command records, built once for the program.
#include "commands/command_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::desktop::commands::CreateWorkspaceResult)
VELTRA_INSTANTIATE_RECORD(veltra::desktop::commands::WorkspaceVideoCard)
VELTRA_INSTANTIATE_RECORD(veltra::desktop::commands::WorkspaceCategoryVideo)
VELTRA_INSTANTIATE_RECORD(veltra::desktop::commands::WorkspaceVideoShot)
VELTRA_INSTANTIATE_RECORD(veltra::desktop::commands::WorkspaceVideoHighlight)
VELTRA_INSTANTIATE_RECORD(veltra::desktop::commands::WorkspaceHighlightFile)
VELTRA_INSTANTIATE_RECORD(veltra::desktop::commands::VideoMediaState)
VELTRA_INSTANTIATE_RECORD(veltra::desktop::commands::AudioStreamDiagnostic)
VELTRA_INSTANTIATE_RECORD(veltra::desktop::commands::VideoAudioDiagnostic)
VELTRA_INSTANTIATE_RECORD(veltra::desktop::commands::WebLoginBounds)
VELTRA_INSTANTIATE_RECORD(veltra::desktop::commands::XiaohongshuLoginBounds)
VELTRA_INSTANTIATE_RECORD(veltra::desktop::commands::DazozoHotwordSyncResult)
