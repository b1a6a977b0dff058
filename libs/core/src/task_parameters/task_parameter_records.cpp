// The JSON descriptors of the types declared in task_parameter_records.hpp, built once for the whole program.
#include "veltra/core/task_parameters/task_parameter_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::core::MediaProcessingRequest)
VELTRA_INSTANTIATE_RECORD(veltra::core::LocalTranscriptionTaskParameters)
VELTRA_INSTANTIATE_RECORD(veltra::core::RemoteTranscriptionTaskParameters)
VELTRA_INSTANTIATE_RECORD(veltra::core::LocalSubtitleTaskParameters)
VELTRA_INSTANTIATE_RECORD(veltra::core::SubtitleTranslationTaskParameters)
VELTRA_INSTANTIATE_RECORD(veltra::core::WorkspaceIndexTaskParameters)
VELTRA_INSTANTIATE_RECORD(veltra::core::SpeakerRecognitionTaskParameters)
VELTRA_INSTANTIATE_RECORD(veltra::core::FaceRecognitionTaskParameters)
VELTRA_INSTANTIATE_ENUMERATION(veltra::core::ShotVisualAnalysisMode)
VELTRA_INSTANTIATE_RECORD(veltra::core::ShotVisualUnderstandingTaskParameters)
VELTRA_INSTANTIATE_RECORD(veltra::core::VideoSummaryTaskParameters)
VELTRA_INSTANTIATE_RECORD(veltra::core::AiDuplicateDetectionTaskParameters)
VELTRA_INSTANTIATE_RECORD(veltra::core::AiHighlightDetectionTaskParameters)
VELTRA_INSTANTIATE_RECORD(veltra::core::VideoDownloadTaskParameters)
VELTRA_INSTANTIATE_RECORD(veltra::core::MultipleClipExportTaskParameters)
VELTRA_INSTANTIATE_RECORD(veltra::core::TranscriptSelectionExportTaskParameters)
