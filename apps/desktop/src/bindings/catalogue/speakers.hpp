// The catalogue group "speakers": speakers, registered speaker profiles, face clusters, the remote
// transcription options and the dazozo hotwords. Lists the types for the front-end registration;
// each type's descriptor is built once, in the module that declares it.
#pragma once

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

