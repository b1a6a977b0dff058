// The application-shell commands whose subsystems are part of this build: the greeting, the version,
// the quick-pane default shortcut, the front end's environment values and the system fonts. Each is a
// thin call into its library, errors unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/env/environment/env.hpp"

namespace veltra::desktop::commands {

// "Hello, {name}! You've been greeted from the back end!" for names of at most 100 characters
// (Unicode scalar values); else "Name too long (max 100 characters)", logged as a warning.
base::Result<std::string> greet(std::string_view name);
// The application version of the package metadata.
base::Result<std::string> get_app_version();
// The quick-pane shortcut used when the preferences name none.
std::string get_default_quick_pane_shortcut();

// The front end's environment snapshot and single values.
base::Result<env::AppEnvSnapshot> get_public_env();
base::Result<std::optional<std::string>> get_public_env_value(const std::string& key);

// The font family names of the system, sorted.
base::Result<std::vector<std::string>> get_system_fonts();

}  // namespace veltra::desktop::commands
