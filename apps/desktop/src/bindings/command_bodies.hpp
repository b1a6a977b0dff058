// The bodies of the commands that this build implements, keyed by command type: `CommandBody<C>`
// says whether C has a body, whether that body blocks (files, child processes, network; it then runs
// on the blocking pool) and how to run it. `run` receives the application context first, then the
// command's parameters in declaration order: `AppContext&` for App, `const bridge::InvokeSender&` for
// the window or webview, `S&` for State<S>, and the argument values. It returns by the command's
// result form: the value (plain), `base::Result<T>` (error text) or `core::RecoveryResult<T>`
// (recovery commands), void when the command declares no result.
//
// Commands without a specialisation are exactly those of commands/unimplemented_commands.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/app_context.hpp"
#include "bindings/command_list.hpp"
#include "commands/app_commands.hpp"
#include "commands/video_links.hpp"

namespace veltra::desktop::bindings {

template <class C>
struct CommandBody {
  static constexpr bool implemented = false;
};

template <>
struct CommandBody<cmd::inspect_video_links> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = false;
  static base::Result<std::vector<std::optional<core::VideoSource>>> run(AppContext& context, std::vector<std::string> urls) { return commands::inspect_video_links(context.classify_video_link, urls); }
};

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

}  // namespace veltra::desktop::bindings
