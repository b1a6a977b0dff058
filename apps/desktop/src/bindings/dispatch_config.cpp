// The runners of the configuration commands (preferences, configuration values, sensitive values,
// recovery files), all with bodies in this build (commands/preferences_commands.hpp,
// commands/config_commands.hpp, commands/recovery_commands.hpp).
#define VELTRA_AREA_config(macro) macro  // this file runs the config area

#include "bindings/catalogue/application.hpp"
#include "bindings/dispatch_area.hpp"
#include "commands/config_commands.hpp"
#include "commands/preferences_commands.hpp"
#include "commands/recovery_commands.hpp"

namespace veltra::desktop::bindings {

VELTRA_DECLARE_AREA_COMMANDS()

template <>
struct CommandBody<cmd::load_preferences> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<core::AppPreferences> run(AppContext&, AppContext&) { return commands::load_preferences(); }
};

template <>
struct CommandBody<cmd::save_preferences> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<void> run(AppContext&, AppContext&, core::AppPreferences preferences) { return commands::save_preferences(preferences); }
};

template <>
struct CommandBody<cmd::get_config_value> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::optional<base::JsonValue>> run(AppContext&, AppContext&, std::string key) { return commands::get_config_value(key); }
};

template <>
struct CommandBody<cmd::take_external_open_request> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::optional<base::JsonValue>> run(AppContext&, AppContext&) { return commands::take_external_open_request(); }
};

template <>
struct CommandBody<cmd::set_config_value> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<void> run(AppContext&, AppContext&, std::string key, base::JsonValue value) { return commands::set_config_value(key, std::move(value)); }
};

template <>
struct CommandBody<cmd::set_sensitive_value> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<void> run(AppContext&, AppContext&, std::string vault_password, std::string key, std::string value) { return commands::set_sensitive_value(vault_password, key, value); }
};

template <>
struct CommandBody<cmd::get_sensitive_value> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::optional<std::string>> run(AppContext&, AppContext&, std::string vault_password, std::string key) { return commands::get_sensitive_value(vault_password, key); }
};

template <>
struct CommandBody<cmd::delete_sensitive_value> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<bool> run(AppContext&, AppContext&, std::string vault_password, std::string key) { return commands::delete_sensitive_value(vault_password, key); }
};

template <>
struct CommandBody<cmd::save_emergency_data> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static core::RecoveryResult<void> run(AppContext&, AppContext&, std::string filename, base::JsonValue data) { return commands::save_emergency_data(filename, data); }
};

template <>
struct CommandBody<cmd::load_emergency_data> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static core::RecoveryResult<base::JsonValue> run(AppContext&, AppContext&, std::string filename) { return commands::load_emergency_data(filename); }
};

template <>
struct CommandBody<cmd::cleanup_old_recovery_files> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static core::RecoveryResult<std::uint32_t> run(AppContext&, AppContext&) { return commands::cleanup_old_recovery_files(); }
};

VELTRA_DEFINE_AREA_RUNNERS()

}  // namespace veltra::desktop::bindings
