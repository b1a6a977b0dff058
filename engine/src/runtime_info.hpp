// What the engine program says about itself: the version line and the runtime descriptions printed
// by `--version`, `--runtime-info` and `--prepare-runtime`.
//
// This build computes on the CPU only, so every place that names the compute back-end says "cpu".
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tessary {

// The version line with its line feed: "tessary-engine <version> cpu\n".
std::string version_line();

// The runtime description: `backend`, `bundle_id` (empty), `bundled_dlls` (empty array).
nlohmann::json runtime_info();

// The runtime description with `cache_dir`, the engine's cache directory (empty: it keeps none).
nlohmann::json prepare_runtime_info();

}  // namespace tessary
