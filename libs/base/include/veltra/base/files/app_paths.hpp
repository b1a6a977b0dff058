// Where the application keeps its files: the application data directory (configuration store,
// preferences, recovery files), the local data directory (databases, salt, YouTube folder), the
// resource directory, the running executable and the user's home.
//
// On Linux both data directories are `$XDG_DATA_HOME/<identifier>` (`~/.local/share/<identifier>`
// when XDG_DATA_HOME is unset or not absolute). One process-wide provider answers every lookup; tests
// replace it with `ScopedAppPaths` pointing at a temporary directory. Lookups read the environment
// anew on each call and keep no state besides an installed replacement.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "veltra/base/errors/result.hpp"

namespace veltra::base {

// The application identifier, in reverse-domain form.
inline constexpr std::string_view kAppIdentifier = "app.miravo.desktop";
// The application's name and version.
inline constexpr std::string_view kAppProductName = "Veltra";
inline constexpr std::string_view kAppVersion = "0.7.1";

// Runs the process under a named profile (the command-line program's --profile): its identifier
// becomes "<identifier>.<profile>", so the profile has its own data directories. nullopt returns to
// the built-in identifier. Error: "invalid profile name: ..." for an empty name or one holding "/" or
// NUL, which could not stay one directory name.
Result<void> set_app_profile(std::optional<std::string> profile);

// The identifier in use: kAppIdentifier, followed by "." and the profile name under a profile.
std::string app_identifier();

// A fixed set of locations that replaces the system's (tests, portable layouts). An empty path or
// nullopt means "not known": the lookup fails (data directories) or gives nothing (the others).
struct AppPathsConfig {
  std::filesystem::path data_dir;
  std::filesystem::path local_data_dir;
  std::optional<std::filesystem::path> resource_dir;
  std::optional<std::filesystem::path> executable_path;
  std::optional<std::filesystem::path> home_dir;

  // Every directory below `root` (data, local-data, resources, home), with the running executable.
  static AppPathsConfig under(const std::filesystem::path& root);
};

// The application data directory. Error: a text naming what is missing ("HOME is not set").
Result<std::filesystem::path> app_data_dir();
// The application local data directory (same rule on Linux).
Result<std::filesystem::path> app_local_data_dir();
// The shell's resource directory: the directory of the running executable unless replaced.
std::optional<std::filesystem::path> app_resource_dir();
// The running executable's path as the system reports it (links not resolved). Error: the system's.
Result<std::filesystem::path> current_executable_path();
// The user's home directory (HOME). Error when it is unset or empty.
Result<std::filesystem::path> home_dir();

// Replaces the process's locations for its lifetime, restoring the previous ones after. Not for use
// while other threads look paths up.
class ScopedAppPaths {
 public:
  explicit ScopedAppPaths(AppPathsConfig config);
  ~ScopedAppPaths();
  ScopedAppPaths(const ScopedAppPaths&) = delete;
  ScopedAppPaths& operator=(const ScopedAppPaths&) = delete;

 private:
  std::optional<AppPathsConfig> previous_;
};

}  // namespace veltra::base
