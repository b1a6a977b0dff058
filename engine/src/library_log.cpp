// The model libraries' log filter (see library_log.hpp).
#include "library_log.hpp"

#include <atomic>
#include <cstdio>

namespace tessary {
namespace {

std::atomic<int> last_log_level{GGML_LOG_LEVEL_NONE};

}  // namespace

void filter_library_log(ggml_log_level level, const char* text, void* /*user_data*/) {
  int effective = level;
  if (level == GGML_LOG_LEVEL_CONT) {
    effective = last_log_level.load();
  } else {
    last_log_level.store(level);
  }
  if (effective >= GGML_LOG_LEVEL_WARN) {
    std::fputs(text, stderr);
  }
}

}  // namespace tessary
