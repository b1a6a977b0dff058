// The runners of the application-shell commands (shell, windows, CLI, browser extension, quick pane),
// and the glue to the bodies of those that this build implements (commands/app_commands.hpp).
#define VELTRA_AREA_app(macro) macro  // this file runs the app area

#include "bindings/catalogue/application.hpp"
#include "bindings/dispatch_area.hpp"
#include "commands/app_commands.hpp"

namespace veltra::desktop::bindings {

VELTRA_DECLARE_AREA_COMMANDS()

template <>
struct CommandBody<cmd::greet> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = false;
  static base::Result<std::string> run(AppContext&, std::string name) { return commands::greet(name); }
};

template <>
struct CommandBody<cmd::get_app_version> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = false;
  static base::Result<std::string> run(AppContext&) { return commands::get_app_version(); }
};

template <>
struct CommandBody<cmd::get_default_quick_pane_shortcut> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = false;
  static std::string run(AppContext&) { return commands::get_default_quick_pane_shortcut(); }
};

template <>
struct CommandBody<cmd::get_public_env> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = false;
  static base::Result<env::AppEnvSnapshot> run(AppContext&) { return commands::get_public_env(); }
};

template <>
struct CommandBody<cmd::get_public_env_value> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = false;
  static base::Result<std::optional<std::string>> run(AppContext&, std::string key) { return commands::get_public_env_value(key); }
};

template <>
struct CommandBody<cmd::get_system_fonts> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::vector<std::string>> run(AppContext&) { return commands::get_system_fonts(); }
};

VELTRA_DEFINE_AREA_RUNNERS()

}  // namespace veltra::desktop::bindings
