// The application-shell commands over their libraries.
#include "commands/app_commands.hpp"

#include "veltra/base/logging/log.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/core/config/preferences.hpp"
#include "veltra/core/config/system_fonts.hpp"

namespace veltra::desktop::commands {
namespace {

// The log target the greeting has always logged under.
constexpr std::string_view kGreetLogTarget = "veltra::core::commands::preferences";
constexpr std::size_t kMaxGreetChars = 100;

}  // namespace

base::Result<std::string> greet(std::string_view name) {
  if (base::count_scalars(name) > kMaxGreetChars) {
    std::string message = "Name too long (max " + std::to_string(kMaxGreetChars) + " characters)";
    VELTRA_LOG_WARN(kGreetLogTarget, "Invalid greet input: " + message);
    return base::fail(message);
  }
  VELTRA_LOG_INFO(kGreetLogTarget, "Greeting user: " + std::string(name));
  return "Hello, " + std::string(name) + "! You've been greeted from the back end!";
}

base::Result<std::string> get_app_version() { return std::string(VELTRA_VERSION); }

std::string get_default_quick_pane_shortcut() { return std::string(core::kDefaultQuickPaneShortcut); }

base::Result<env::AppEnvSnapshot> get_public_env() { return env::app_env_snapshot(); }

base::Result<std::optional<std::string>> get_public_env_value(const std::string& key) {
  return env::get_public_env_value(key);
}

base::Result<std::vector<std::string>> get_system_fonts() { return core::get_system_fonts(); }

}  // namespace veltra::desktop::commands
