// What the engine program says about itself (see runtime_info.hpp).
#include "runtime_info.hpp"

namespace tessary {
namespace {

constexpr const char* engine_version = "0.1.0-local.20261117";
constexpr const char* compute_backend = "cpu";

}  // namespace

std::string version_line() {
  return std::string("tessary-engine ") + engine_version + " " + compute_backend + "\n";
}

nlohmann::json runtime_info() {
  return {{"backend", compute_backend}, {"bundle_id", ""}, {"bundled_dlls", nlohmann::json::array()}};
}

nlohmann::json prepare_runtime_info() {
  nlohmann::json info = runtime_info();
  info["cache_dir"] = "";
  return info;
}

}  // namespace tessary
