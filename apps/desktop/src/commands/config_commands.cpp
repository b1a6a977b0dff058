// The configuration commands over the configuration store and the sensitive store.
#include "commands/config_commands.hpp"

#include <utility>

#include "veltra/base/files/app_paths.hpp"
#include "veltra/core/config/config_store.hpp"
#include "veltra/core/config/sensitive_store.hpp"

namespace veltra::desktop::commands {
namespace {

core::SensitiveStoreOptions sensitive_store_options() {
  core::SensitiveStoreOptions options;
  options.resolve_local_data_dir = [] { return base::app_local_data_dir(); };
  return options;
}

}  // namespace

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

}  // namespace veltra::desktop::commands
