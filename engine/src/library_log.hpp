// The log of the model libraries: ggml and whisper.cpp, llama.cpp and its multimodal library on top
// of it report every step of a model load; only their warnings and errors reach standard error.
#pragma once

#include <ggml.h>

namespace tessary {

// A log callback for all of them: writes warnings and errors to standard error and drops the rest. A
// continued line (GGML_LOG_LEVEL_CONT) has the level of the line it continues.
void filter_library_log(ggml_log_level level, const char* text, void* user_data);

}  // namespace tessary
