// Searches for model files, shipped resources and the ffmpeg program over fixed lists of places, so
// that one code path serves the installed layout, a portable copy and a development tree.
//
// Invariants: nothing is cached except the process-wide configured model directory (read under a
// shared lock, replaced whole); every search re-reads the environment, the working directory and the
// file system. Search diagnostics go to standard error, not to the log.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"

namespace veltra::core {

// Replaces the process's configured model directory (nullopt clears it). Never fails.
void set_configured_model_dir(std::optional<std::filesystem::path> path);
// A copy of the configured model directory.
std::optional<std::filesystem::path> configured_model_dir();

// The directories that may hold model files, sorted component by component, without repeats. The
// directories need not exist. Never fails.
std::vector<std::filesystem::path> resolve_models_dir();

// One search of `get_resource_path`.
struct ResourceLookup {
  std::string subdir;     // appended to every root when not empty
  std::string file_name;  // appended after subdir unless want_dir
  std::string label;      // prefix of the diagnostic lines, e.g. "[LFM2.5-VL]"
  std::string not_found_message;
  std::vector<std::string> env_vars;  // variables whose values are whole candidate paths
  std::vector<std::filesystem::path> extra_roots;
  bool want_dir = false;
};

// The first candidate that exists (a directory when want_dir, else a regular file); else the
// request's not_found_message, after printing every candidate tried to standard error.
base::Result<std::filesystem::path> get_resource_path(const ResourceLookup& request);

// The every-candidate list of `get_resource_path`, in search order (for diagnostics and tests).
std::vector<std::filesystem::path> resource_candidates(const ResourceLookup& request);

// A vision-language model file: the explicit path when it is an existing regular file, else a search;
// on a miss the translated `error_key` text with `{{path}}` set to the explicit path or file name.
base::Result<std::filesystem::path> resolve_lfm_vl_model_file(const std::optional<std::filesystem::path>& explicit_path,
                                                        std::string_view file_name,
                                                        const std::vector<std::string>& env_vars,
                                                        const std::vector<std::filesystem::path>& extra_roots,
                                                        std::string_view error_key);

// A shipped resource in the shell's resource directory or beside the executable (each with and
// without a `resources` sub-folder); nothing, with one warning logged, when none exists.
std::optional<std::filesystem::path> resolve_app_resource(std::string_view relative_path);

// An executable ffmpeg: DAZOZO_FFMPEG_PATH, then FFMPEG_PATH, then the fixed places around the
// executable, then `ffmpeg` on PATH. Only executable regular files count. Error: the four-line
// "FFmpeg binary not found ..." text (also printed to standard error).
base::Result<std::filesystem::path> ffmpeg_path();

}  // namespace veltra::core
