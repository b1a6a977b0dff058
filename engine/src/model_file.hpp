// Recognition of model files by their first bytes, so that `load` can route a file to the library
// that reads it before any library opens it.
//
// Two container formats are known: GGUF (magic "GGUF"; its `general.architecture` names the model
// family) and the older ggml format of whisper.cpp (magic 0x67676d6c), which holds either a whisper
// recogniser or, when its header starts with a model type "silero...", a Silero voice-activity model.
#pragma once

#include <filesystem>
#include <string>

namespace tessary {

enum class ModelFormat {
  unknown,           // neither magic, or the file is unreadable
  gguf,              // a GGUF file; `architecture` holds general.architecture ("" when absent)
  ggml_whisper,      // whisper.cpp's recogniser file
  ggml_silero_vad,   // whisper.cpp's Silero voice-activity file; `architecture` holds its model type
};

struct ModelFileInfo {
  ModelFormat format = ModelFormat::unknown;
  std::string architecture;
};

// Reads the head of the file at `path` (and a GGUF file's metadata) and tells its format. Never fails:
// an unreadable or unrecognised file is `unknown`.
ModelFileInfo inspect_model_file(const std::filesystem::path& path);

}  // namespace tessary
