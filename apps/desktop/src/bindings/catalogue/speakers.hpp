// The catalogue group "speakers": speakers, registered speaker profiles, face clusters, the remote
// transcription options and the dazozo hotwords. Declares the explicit instantiations of their
// descriptors, which speakers.cpp defines, so a unit that includes this header never compiles their
// JSON readers and writers itself.
#pragma once

#include "bindings/catalogue/descriptor_instances.hpp"
#include "commands/command_records.hpp"
#include "veltra/core/remote_transcription/remote_transcription_options.hpp"
#include "veltra/core/speakers/speaker_profile_records.hpp"
#include "veltra/models/workspaces/workspace_records.hpp"
#include "veltra/workflows/transcription/transcription_result_records.hpp"

// clang-format off
#define VELTRA_CATALOGUE_SPEAKERS(X) \
  X(record, workflows::SpeakerRecognitionContext) \
  X(record, models::WorkspaceSpeakerRecord) \
  X(record, core::RegisteredSpeakerProfile) \
  X(record, models::WorkspaceFaceClusterRecord) \
  X(record, core::RemoteTranscriptionOptions) \
  X(record, desktop::commands::DazozoHotwordSyncResult)
// clang-format on

namespace veltra {
VELTRA_CATALOGUE_SPEAKERS(VELTRA_DECLARE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
