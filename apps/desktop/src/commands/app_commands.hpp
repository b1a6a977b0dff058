// The application-shell commands whose subsystems are part of this build: greeting and version, the
// quick-pane default shortcut, preferences, configuration values, the front end's environment
// values, system fonts, sensitive values and recovery files. Each is a thin call into its library;
// errors are the libraries' texts (or `RecoveryError` records) unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "veltra/core/config/preferences.hpp"
#include "veltra/core/config/recovery.hpp"
#include "veltra/base/errors/result.hpp"
#include "veltra/env/environment/env.hpp"

namespace veltra::desktop::commands {

// "Hello, {name}! ..." or "Name too long (max 100 characters)".
base::Result<std::string> greet(const std::string& name);
// The application version of the package metadata.
base::Result<std::string> get_app_version();
// The quick-pane shortcut used when the preferences name none.
std::string get_default_quick_pane_shortcut();

// The stored preferences or the defaults; errors of veltra/core/preferences.hpp.
base::Result<core::AppPreferences> load_preferences();
// Replaces the stored preferences; errors of veltra/core/preferences.hpp.
base::Result<void> save_preferences(const core::AppPreferences& preferences);

// The value under a checked key, nothing when absent; key and store errors as texts.
base::Result<std::optional<nlohmann::json>> get_config_value(const std::string& key);
// Stores a value under a checked key; key, value and store errors as texts.
base::Result<void> set_config_value(const std::string& key, nlohmann::json value);
// The pending external open request, consumed; nothing when none is pending.
base::Result<std::optional<nlohmann::json>> take_external_open_request();

// The front end's environment snapshot and single values.
base::Result<env::AppEnvSnapshot> get_public_env();
base::Result<std::optional<std::string>> get_public_env_value(const std::string& key);

// The font family names of the system, sorted.
base::Result<std::vector<std::string>> get_system_fonts();

// The sensitive store under the application's local data directory.
base::Result<void> set_sensitive_value(const std::string& vault_password, const std::string& key,
                                       const std::string& value);
base::Result<std::optional<std::string>> get_sensitive_value(const std::string& vault_password,
                                                             const std::string& key);
base::Result<bool> delete_sensitive_value(const std::string& vault_password, const std::string& key);

// Recovery files, with the typed recovery error.
core::RecoveryResult<void> save_emergency_data(const std::string& filename, const nlohmann::json& data);
core::RecoveryResult<nlohmann::json> load_emergency_data(const std::string& filename);
core::RecoveryResult<std::uint32_t> cleanup_old_recovery_files();

}  // namespace veltra::desktop::commands
