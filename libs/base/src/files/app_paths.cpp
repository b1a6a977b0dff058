// The process-wide location provider: the system's XDG locations unless a replacement is installed.
#include "veltra/base/files/app_paths.hpp"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace veltra::base {
namespace {

std::mutex g_mutex;
std::optional<AppPathsConfig> g_override;
std::optional<std::string> g_profile;

std::optional<AppPathsConfig> installed() {
  std::lock_guard lock(g_mutex);
  return g_override;
}

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

Result<std::filesystem::path> system_data_dir() {
  if (auto xdg = env_text("XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute()) {
    return std::filesystem::path(*xdg) / app_identifier();
  }
  auto home = env_text("HOME");
  if (!home) return fail("cannot resolve the application data directory: neither XDG_DATA_HOME nor HOME is set");
  return std::filesystem::path(*home) / ".local" / "share" / app_identifier();
}

Result<std::filesystem::path> system_executable_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail(ec.message());
  return path;
}

}  // namespace

Result<void> set_app_profile(std::optional<std::string> profile) {
  if (profile && (profile->empty() || profile->find('/') != std::string::npos ||
                  profile->find('\0') != std::string::npos)) {
    return fail("invalid profile name: it must be a non-empty name without '/'");
  }
  std::lock_guard lock(g_mutex);
  g_profile = std::move(profile);
  return {};
}

std::string app_identifier() {
  std::lock_guard lock(g_mutex);
  if (!g_profile) return std::string(kAppIdentifier);
  return std::string(kAppIdentifier) + "." + *g_profile;
}

AppPathsConfig AppPathsConfig::under(const std::filesystem::path& root) {
  AppPathsConfig config;
  config.data_dir = root / "data" / kAppIdentifier;
  config.local_data_dir = root / "local" / kAppIdentifier;
  config.resource_dir = root / "resources";
  if (auto exe = system_executable_path()) config.executable_path = *exe;
  config.home_dir = root / "home";
  return config;
}

Result<std::filesystem::path> app_data_dir() {
  if (auto o = installed()) {
    if (o->data_dir.empty()) return fail("the application data directory is not known");
    return o->data_dir;
  }
  return system_data_dir();
}

Result<std::filesystem::path> app_local_data_dir() {
  if (auto o = installed()) {
    if (o->local_data_dir.empty()) return fail("the application local data directory is not known");
    return o->local_data_dir;
  }
  return system_data_dir();
}

std::optional<std::filesystem::path> app_resource_dir() {
  if (auto o = installed()) return o->resource_dir;
  auto exe = system_executable_path();
  if (!exe || !exe->has_parent_path()) return std::nullopt;
  return exe->parent_path();
}

Result<std::filesystem::path> current_executable_path() {
  if (auto o = installed()) {
    if (!o->executable_path) return fail("the executable path is not known");
    return *o->executable_path;
  }
  return system_executable_path();
}

Result<std::filesystem::path> home_dir() {
  if (auto o = installed()) {
    if (!o->home_dir) return fail("HOME is not set");
    return *o->home_dir;
  }
  auto home = env_text("HOME");
  if (!home) return fail("HOME is not set");
  return std::filesystem::path(*home);
}

ScopedAppPaths::ScopedAppPaths(AppPathsConfig config) {
  std::lock_guard lock(g_mutex);
  previous_ = std::move(g_override);
  g_override = std::move(config);
}

ScopedAppPaths::~ScopedAppPaths() {
  std::lock_guard lock(g_mutex);
  g_override = std::move(previous_);
}

}  // namespace veltra::base
