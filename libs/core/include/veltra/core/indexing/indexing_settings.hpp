// The options that the workspace commands hand to media indexing and the model-based workspace
// searches, and the installation of the local model directory chosen in the settings.
//
// Invariants: the options never fail; a store that cannot be read counts as an absent value. Only
// `autoVideoUnderstanding` of `settings.indexing` is read; the embedding model, the face pass and
// the frame sampling are fixed whatever the settings hold.
// Workload: read once per indexing run or search; each read is one configuration store transaction.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

namespace veltra::core {

inline constexpr std::string_view kIndexingSettingsKey = "settings.indexing";
inline constexpr std::string_view kLocalModelDirectoryKey = "settings.local_model_directory";

// The text-embedding model file of indexing: "embeddinggemma-2-Q8_0.gguf".
std::string_view indexing_text_embedding_model();

// Whether automatic face detection and recognition run during indexing: always false.
bool indexing_face_recognition_enabled();

// `autoVideoUnderstanding` of `settings.indexing` when that value is an object whose member is a
// boolean; true otherwise (no value, a read failure, another type, a missing member).
bool indexing_auto_video_understanding();

// The frame collection of video scene vectorisation: sampling by rate switched on (1) at 10 frames
// per second, as the pair (1, 10).
std::pair<std::int32_t, std::int32_t> indexing_frame_collection_options();

// Installs the process-wide model directory that model lookups try first: the trimmed text of
// `settings.local_model_directory` when it is a text not blank after trimming (whether or not the
// folder exists), else `models` in the local application data directory, else none. Never fails.
void resolve_local_model_directory();

}  // namespace veltra::core
