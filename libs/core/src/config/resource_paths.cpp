// Model, resource and ffmpeg searches.
#include "veltra/core/config/resource_paths.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <system_error>

#include <fmt/format.h>

#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kResourceTarget = "veltra::core::get_resource_path";
// The development layout: a variable naming the source tree, and the desktop application's folder in it.
constexpr const char* kSourceDirVariable = "VELTRA_SOURCE_DIR";
constexpr std::string_view kAppSourceSubdir = "apps/desktop";

std::shared_mutex g_model_dir_mutex;
std::optional<fs::path> g_model_dir;

std::optional<std::string> env_value(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<fs::path> executable_dir() {
  auto exe = base::current_executable_path();
  if (!exe || !exe->has_parent_path()) return std::nullopt;
  return exe->parent_path();
}

std::optional<fs::path> working_dir() {
  std::error_code ec;
  auto cwd = fs::current_path(ec);
  if (ec) return std::nullopt;
  return cwd;
}

fs::path candidate_of(const fs::path& root, const ResourceLookup& request) {
  fs::path p = root;
  if (!request.subdir.empty()) p /= request.subdir;
  if (!request.file_name.empty() && !request.want_dir) p /= request.file_name;
  return p;
}

bool is_executable_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

void set_configured_model_dir(std::optional<fs::path> path) {
  std::unique_lock lock(g_model_dir_mutex);
  g_model_dir = std::move(path);
}

std::optional<fs::path> configured_model_dir() {
  std::shared_lock lock(g_model_dir_mutex);
  return g_model_dir;
}

std::vector<fs::path> resolve_models_dir() {
  std::vector<fs::path> dirs;
  if (auto configured = configured_model_dir()) dirs.push_back(*configured);
  for (const char* name : {"MIRAVO_MODEL_DIR", "DAZOZO_MODEL_DIR"}) {
    if (auto value = env_value(name); value && base::is_valid_utf8(*value)) dirs.emplace_back(*value);
  }
  if (auto d = executable_dir()) {
    dirs.push_back(*d / "resources");
    dirs.push_back(*d / ".." / "resources");
    dirs.push_back(*d / ".." / "Resources" / "resources");
    dirs.push_back(*d / "models");
    dirs.push_back(*d / ".." / "models");
  }
  if (auto c = working_dir()) {
    dirs.push_back(*c / "models");
    dirs.push_back(*c / "resources");
  }
  std::stable_sort(dirs.begin(), dirs.end(), [](const fs::path& a, const fs::path& b) { return a.compare(b) < 0; });
  dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
  return dirs;
}

std::vector<fs::path> resource_candidates(const ResourceLookup& request) {
  std::vector<fs::path> candidates;
  for (const std::string& name : request.env_vars) {
    if (auto value = env_value(name)) candidates.emplace_back(*value);
  }
  for (const fs::path& root : request.extra_roots) candidates.push_back(candidate_of(root, request));
  if (auto configured = configured_model_dir()) candidates.push_back(candidate_of(*configured, request));
  for (const fs::path& dir : resolve_models_dir()) candidates.push_back(candidate_of(dir, request));
  if (auto source = env_value(kSourceDirVariable); source && base::is_valid_utf8(*source)) {
    candidates.push_back(candidate_of(fs::path(*source) / "resources", request));
  }
  if (auto c = working_dir()) {
    candidates.push_back(candidate_of(*c / kAppSourceSubdir / "resources", request));
    candidates.push_back(candidate_of(*c / "resources", request));
  }
  if (auto d = executable_dir()) {
    candidates.push_back(candidate_of(*d / "../Resources/resources", request));
    candidates.push_back(candidate_of(*d / "resources", request));
    candidates.push_back(candidate_of(*d / "../resources", request));
    fs::path ancestor = *d;
    for (int k = 1; k <= 3; ++k) {
      if (!ancestor.has_parent_path() || ancestor.parent_path() == ancestor) break;
      ancestor = ancestor.parent_path();
      candidates.push_back(candidate_of(ancestor / kAppSourceSubdir / "resources", request));
    }
  }
  return candidates;
}

base::Result<fs::path> get_resource_path(const ResourceLookup& request) {
  const auto candidates = resource_candidates(request);
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    bool hit = request.want_dir ? fs::is_directory(candidate, ec) : fs::is_regular_file(candidate, ec);
    if (!hit) continue;
    std::string wanted = request.want_dir ? fmt::format("模型目录 {}", request.subdir) : request.file_name;
    fmt::print(stderr, "{} 找到 {}: {}\n", request.label, wanted, candidate.string());
    return candidate;
  }
  fmt::print(stderr, "{} 尝试的路径:\n", request.label);
  for (const fs::path& candidate : candidates) fmt::print(stderr, "  - {}\n", candidate.string());
  return base::fail(request.not_found_message);
}

base::Result<fs::path> resolve_lfm_vl_model_file(const std::optional<fs::path>& explicit_path, std::string_view file_name,
                                           const std::vector<std::string>& env_vars,
                                           const std::vector<fs::path>& extra_roots, std::string_view error_key) {
  if (explicit_path) {
    std::error_code ec;
    if (fs::is_regular_file(*explicit_path, ec)) return *explicit_path;
    return base::fail(base::translate_with_args(error_key, std::nullopt, {{"path", explicit_path->string()}}));
  }
  ResourceLookup request;
  request.file_name = std::string(file_name);
  request.label = "[LFM2.5-VL]";
  request.not_found_message = std::string(file_name);
  request.env_vars = env_vars;
  request.extra_roots = extra_roots;
  auto found = get_resource_path(request);
  if (found) return found;
  return base::fail(base::translate_with_args(error_key, std::nullopt, {{"path", std::string(file_name)}}));
}

std::optional<fs::path> resolve_app_resource(std::string_view relative_path) {
  auto exists = [](const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
  };
  if (auto r = base::app_resource_dir()) {
    for (const fs::path& candidate : {*r / relative_path, *r / "resources" / relative_path}) {
      if (exists(candidate)) return candidate;
    }
  }
  if (auto d = executable_dir()) {
    for (const fs::path& candidate : {*d / relative_path, *d / "resources" / relative_path}) {
      if (exists(candidate)) return candidate;
    }
  }
  VELTRA_LOG_WARN(kResourceTarget, "Resource was not found in the running bundle: " + std::string(relative_path));
  return std::nullopt;
}

base::Result<fs::path> ffmpeg_path() {
  auto report = [](std::string text) -> base::Result<fs::path> {
    fmt::print(stderr, "[FFMPEG] ERROR: {}\n", text);
    return base::fail(std::move(text));
  };
  auto exe = base::current_executable_path();
  if (!exe) return report("Could not get current executable path: " + exe.error().message);
  std::error_code ec;
  fs::path resolved = fs::canonical(*exe, ec);
  if (ec) resolved = *exe;
  if (!resolved.has_parent_path()) return report("Could not get executable directory");
  const fs::path d = resolved.parent_path();

  const std::string names[] = {"ffmpeg", "ffmpeg-x86_64-unknown-linux-gnu"};
  const fs::path dirs[] = {d / ".." / "Resources" / "binaries", d / ".." / "Resources", d, d / "binaries",
                           d / ".." / "binaries", d / ".." / ".." / "binaries", d / ".." / ".." / ".." / "binaries"};
  std::vector<fs::path> candidates;
  for (const fs::path& dir : dirs) {
    for (const std::string& name : names) candidates.push_back(dir / name);
  }

  // An override keeps its priority, but only an executable file is ever returned.
  for (const char* name : {"DAZOZO_FFMPEG_PATH", "FFMPEG_PATH"}) {
    if (auto value = env_value(name); value && is_executable_file(*value)) return fs::path(*value);
  }
  for (const fs::path& candidate : candidates) {
    if (is_executable_file(candidate)) return candidate;
  }
  if (auto path = env_value("PATH")) {
    for (const std::string& name : names) {
      std::vector<fs::path> seen;
      std::string_view rest = *path;
      while (true) {
        auto colon = rest.find(':');
        fs::path dir(rest.substr(0, colon));
        if (!dir.empty() && std::find(seen.begin(), seen.end(), dir) == seen.end()) {
          seen.push_back(dir);
          if (is_executable_file(dir / name)) return dir / name;
        }
        if (colon == std::string_view::npos) break;
        rest = rest.substr(colon + 1);
      }
    }
  }
  return report(fmt::format(
      "FFmpeg binary not found in any candidate location.\nSearched {} locations.\nExe directory: {}\n"
      "Please ensure FFmpeg is bundled correctly in the application.",
      candidates.size(), d.string()));
}

}  // namespace veltra::core
