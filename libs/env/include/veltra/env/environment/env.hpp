// The compiled-in environment file and the process environment merged into one map of settings,
// and the front end's view of it: only names that begin with "PUBLIC_".
//
// Invariants: nothing is cached; every call parses the embedded text, walks the current process
// environment and builds a fresh map, so calls share no state and may run on any thread. The process
// environment overrides any name of the file but can add only "PUBLIC_" names; PUBLIC_API_BASE_URL
// is always the built-in base URL. The embedded file carries no credentials.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "veltra/base/crash/crash_reporting.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::env {

using EnvMap = std::map<std::string, std::string>;

inline constexpr std::string_view kEnvProfile = "production";
inline constexpr std::string_view kPublicPrefix = "PUBLIC_";

// The front end's snapshot: the profile and every "PUBLIC_" entry in ascending byte order of names.
struct AppEnvSnapshot {
  std::string profile;
  std::map<std::string, std::string> values;
};

constexpr auto describe_type(std::type_identity<AppEnvSnapshot>) {
  using namespace veltra::base;
  return record<AppEnvSnapshot>("AppEnvSnapshot")
      .fields(required_field("profile", &AppEnvSnapshot::profile), required_field("values", &AppEnvSnapshot::values));
}

// True when `name` begins with the 7 bytes "PUBLIC_" (case-sensitive): the names the front end may see
// and the only names the process environment may add.
bool is_public_env_name(std::string_view name);

// The built-in base URL of the maker's service.
std::string_view built_in_api_base_url();

// The embedded environment file's text.
std::string_view embedded_env_text();

// Parses environment-file text: NAME=VALUE lines, "#" comments, blank lines; a later name wins.
// Error: "Failed to parse env entry: <why>".
base::Result<EnvMap> parse_env_text(std::string_view text);

// The merged map (file, then process environment, then the built-in base URL).
// Error: "Failed to parse env entry: <why>".
base::Result<EnvMap> load_env_map();

// Nothing when `key` (trimmed for the checks only) is an acceptable name, else "Environment variable
// key cannot be empty", "Environment variable keys may only contain uppercase letters, numbers, and
// underscores" or "Environment variable keys cannot start with a number".
base::Result<void> validate_env_key(std::string_view key);

// The value of any name for back-end use; nullopt when the map has none.
base::Result<std::optional<std::string>> get_env_value(std::string_view key);

// The value of a "PUBLIC_" name; error "Frontend env keys must start with PUBLIC_" for other names.
base::Result<std::optional<std::string>> get_public_env_value(std::string_view key);

// The "PUBLIC_" entries with the profile "production".
base::Result<AppEnvSnapshot> app_env_snapshot();

// The front end's `get_public_env`: the snapshot of `app_env_snapshot`.
base::Result<AppEnvSnapshot> get_public_env();

// The application's version, fixed when the program is built ("0.7.1"). Touches no file.
std::string get_app_version();

// Crash-report settings that read SENTRY_DSN through `get_env_value` (an empty value counts as none).
base::CrashReportSettings crash_report_settings_from_env();

// MIRAVO_TESSARY_ENGINE from the process environment when set and not empty.
std::optional<std::string> engine_path_override();

}  // namespace veltra::env

// Built once, in src/environment/env.cpp.
VELTRA_EXTERN_RECORD(veltra::env::AppEnvSnapshot)
