// The configuration store: the user's settings and a little shared state as named JSON values in
// `config.store.json` of the application data directory, shared by the desktop application and the
// command-line program.
//
// Every operation is one transaction: an exclusive flock on `config.store.lock`, a fresh read of the
// whole file, the operation, and (when something changed) a rewrite of the whole file through a
// unique temporary file, fsync and rename, all while the lock is held; so no writer loses another's
// change and a crash mid-write never leaves a damaged store. A damaged store file is never
// overwritten: every read and write fails until it is repaired or removed. The file is pretty JSON
// (two-space indentation, keys in ascending byte order, no final line break). Inside a task the
// task's `_cliConfig` overrides answer `get_config_value` without touching the file.
// Workload: tens of keys, a transaction every few hundred milliseconds from the front end's polling.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "veltra/base/files/lock_file.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::core {

inline constexpr std::string_view kConfigStoreFileName = "config.store.json";
inline constexpr std::string_view kUiLanguageKey = "ui.language.current";
inline constexpr std::string_view kRecentFilesKey = "workspace.recentFiles";
inline constexpr std::string_view kProjectSpaceLimitKey = "settings.project_space_limit_gb";
inline constexpr std::string_view kVideoDownloadCookiesKey = "settings.video_download_cookies";
inline constexpr std::string_view kExternalOpenRequestKey = "external.open_request";
inline constexpr std::string_view kAnalyticsStateKey = "analytics.state";
inline constexpr std::string_view kNewInstallationKey = "analytics.newInstallation";
inline constexpr std::size_t kRecentFilesLimit = 20;

// Full path of `config.store.json`. Error: "Failed to resolve config store path for config.store.json: <why>".
base::Result<std::filesystem::path> config_store_path();

// Takes the store's exclusive lock (waiting without time-out); released when the guard is dropped.
// Error: the system's text.
base::Result<base::LockFile> lock_config_store();

// Nothing when `key` (trimmed of Unicode white space for the checks only) is an acceptable key, else
// "Config key cannot be empty", "Config key too long (max 128 characters)", "Config key contains an
// invalid dot path" or "Config key may only contain letters, numbers, dots, underscores, and dashes".
base::Result<void> validate_config_key(std::string_view key);

// The value stored under `key` (a stored null comes back as null), or nullopt when absent; a running
// task's override wins (an override of null gives nullopt), except for the download-cookie setting.
base::Result<std::optional<nlohmann::json>> get_config_value(std::string_view key);

// Stores `value` under `key` (null included). The recent-files list is cut to 20 items; the
// project-space limit must be a whole number from 1 to 9,000,000; writing the language key switches
// the process language once the save succeeded. Error on save: "Failed to persist config key <key>: <why>".
base::Result<void> set_config_value(std::string_view key, nlohmann::json value);

// The pending external open request, removed from the store; nullopt when absent or null (a stored
// null stays).
base::Result<std::optional<nlohmann::json>> take_external_open_request();

// Start-up: creates the store with `analytics.newInstallation` true when the file does not exist,
// sets the process language from the store, and returns the store's path.
// Error on the first save: "Failed to initialize config store: <why>".
base::Result<std::filesystem::path> init_config_store();

// Sets the process language from the configured `ui.language.current` value when it is a string,
// else from the system's preferred UI language. Never fails.
void sync_backend_locale(const std::optional<nlohmann::json>& configured);

// The first preferred UI language of the environment (LANGUAGE's first entry, then LC_ALL,
// LC_MESSAGES, LANG), in tag form: "zh_CN.UTF-8" gives "zh-CN"; "C" and "POSIX" give nothing.
std::optional<std::string> system_ui_language();

// One transaction over `analytics.state` (an empty object when absent): `update` may complete or
// change the state in place, and the state is saved only when it differs afterwards. The analytics
// module derives its identity inside `update` (the body of `load_analytics_state`).
base::Result<void> update_analytics_state(const std::function<void(nlohmann::json& state)>& update);

// True when the first launch of a new installation is to be reported now; marks the first launch
// as recorded in `analytics.state` whatever the answer.
base::Result<bool> record_first_launch(bool is_new_installation);

// Clears `analytics.state.pending_identify` when its `uuid` equals `uuid`; writes nothing otherwise.
base::Result<void> clear_pending_identify(std::string_view uuid);

}  // namespace veltra::core
