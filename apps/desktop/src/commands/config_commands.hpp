// The configuration commands: values of the application's configuration store under checked keys,
// the pending external open request, and the sensitive values of the encrypted store under the
// application's local data directory. Thin calls into their libraries; errors are their texts.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "veltra/base/errors/result.hpp"

namespace veltra::desktop::commands {

// The value under a checked key, nothing when absent; key and store errors as texts.
base::Result<std::optional<nlohmann::json>> get_config_value(const std::string& key);
// Stores a value under a checked key; key, value and store errors as texts.
base::Result<void> set_config_value(const std::string& key, nlohmann::json value);
// The pending external open request, consumed; nothing when none is pending.
base::Result<std::optional<nlohmann::json>> take_external_open_request();

// The sensitive store under the application's local data directory.
base::Result<void> set_sensitive_value(const std::string& vault_password, const std::string& key,
                                       const std::string& value);
base::Result<std::optional<std::string>> get_sensitive_value(const std::string& vault_password,
                                                             const std::string& key);
base::Result<bool> delete_sensitive_value(const std::string& vault_password, const std::string& key);

}  // namespace veltra::desktop::commands
