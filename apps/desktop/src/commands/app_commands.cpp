// Thin command bodies over the shell libraries.
#include "commands/app_commands.hpp"

#include <utility>

#include "veltra/base/files/app_paths.hpp"
#include "veltra/core/config/config_store.hpp"
#include "veltra/core/config/sensitive_store.hpp"
#include "veltra/core/config/system_fonts.hpp"

namespace veltra::desktop::commands {
namespace {

core::SensitiveStoreOptions sensitive_store_options() {
  core::SensitiveStoreOptions options;
  options.resolve_local_data_dir = [] { return base::app_local_data_dir(); };
  return options;
}

}  // namespace

base::Result<std::string> greet(const std::string& name) { return core::greet(name); }

base::Result<std::string> get_app_version() { return std::string(VELTRA_VERSION); }

std::string get_default_quick_pane_shortcut() { return std::string(core::kDefaultQuickPaneShortcut); }

base::Result<core::AppPreferences> load_preferences() { return core::load_preferences(); }

base::Result<void> save_preferences(const core::AppPreferences& preferences) {
  return core::save_preferences(preferences);
}

base::Result<std::optional<nlohmann::json>> get_config_value(const std::string& key) {
  if (auto valid = core::validate_config_key(key); !valid) return std::unexpected(std::move(valid.error()));
  return core::get_config_value(key);
}

base::Result<void> set_config_value(const std::string& key, nlohmann::json value) {
  if (auto valid = core::validate_config_key(key); !valid) return std::unexpected(std::move(valid.error()));
  return core::set_config_value(key, std::move(value));
}

base::Result<std::optional<nlohmann::json>> take_external_open_request() {
  return core::take_external_open_request();
}

base::Result<env::AppEnvSnapshot> get_public_env() { return env::app_env_snapshot(); }

base::Result<std::optional<std::string>> get_public_env_value(const std::string& key) {
  return env::get_public_env_value(key);
}

base::Result<std::vector<std::string>> get_system_fonts() { return core::get_system_fonts(); }

base::Result<void> set_sensitive_value(const std::string& vault_password, const std::string& key,
                                       const std::string& value) {
  return core::set_sensitive_value(sensitive_store_options(), vault_password, key, value);
}

base::Result<std::optional<std::string>> get_sensitive_value(const std::string& vault_password,
                                                             const std::string& key) {
  return core::get_sensitive_value(sensitive_store_options(), vault_password, key);
}

base::Result<bool> delete_sensitive_value(const std::string& vault_password, const std::string& key) {
  return core::delete_sensitive_value(sensitive_store_options(), vault_password, key);
}

core::RecoveryResult<void> save_emergency_data(const std::string& filename, const nlohmann::json& data) {
  return core::save_emergency_data(filename, data);
}

core::RecoveryResult<nlohmann::json> load_emergency_data(const std::string& filename) {
  return core::load_emergency_data(filename);
}

core::RecoveryResult<std::uint32_t> cleanup_old_recovery_files() { return core::cleanup_old_recovery_files(); }

}  // namespace veltra::desktop::commands
