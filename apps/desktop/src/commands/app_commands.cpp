// Thin command bodies over the shell libraries.
#include "commands/app_commands.hpp"

#include <utility>

#include "veltra/core/app_paths.hpp"
#include "veltra/core/config_store.hpp"
#include "veltra/core/sensitive_store.hpp"
#include "veltra/core/system_fonts.hpp"

namespace veltra::desktop::commands {
namespace {

core::SensitiveStoreOptions sensitive_store_options() {
  core::SensitiveStoreOptions options;
  options.resolve_local_data_dir = [] { return core::app_local_data_dir(); };
  return options;
}

}  // namespace

core::Result<std::string> greet(const std::string& name) { return core::greet(name); }

core::Result<std::string> get_app_version() { return std::string(VELTRA_VERSION); }

std::string get_default_quick_pane_shortcut() { return std::string(core::kDefaultQuickPaneShortcut); }

core::Result<core::AppPreferences> load_preferences() { return core::load_preferences(); }

core::Result<void> save_preferences(const core::AppPreferences& preferences) {
  return core::save_preferences(preferences);
}

core::Result<std::optional<nlohmann::json>> get_config_value(const std::string& key) {
  if (auto valid = core::validate_config_key(key); !valid) return std::unexpected(std::move(valid.error()));
  return core::get_config_value(key);
}

core::Result<void> set_config_value(const std::string& key, nlohmann::json value) {
  if (auto valid = core::validate_config_key(key); !valid) return std::unexpected(std::move(valid.error()));
  return core::set_config_value(key, std::move(value));
}

core::Result<std::optional<nlohmann::json>> take_external_open_request() {
  return core::take_external_open_request();
}

core::Result<env::AppEnvSnapshot> get_public_env() { return env::app_env_snapshot(); }

core::Result<std::optional<std::string>> get_public_env_value(const std::string& key) {
  return env::get_public_env_value(key);
}

core::Result<std::vector<std::string>> get_system_fonts() { return core::get_system_fonts(); }

core::Result<void> set_sensitive_value(const std::string& vault_password, const std::string& key,
                                       const std::string& value) {
  return core::set_sensitive_value(sensitive_store_options(), vault_password, key, value);
}

core::Result<std::optional<std::string>> get_sensitive_value(const std::string& vault_password,
                                                             const std::string& key) {
  return core::get_sensitive_value(sensitive_store_options(), vault_password, key);
}

core::Result<bool> delete_sensitive_value(const std::string& vault_password, const std::string& key) {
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
