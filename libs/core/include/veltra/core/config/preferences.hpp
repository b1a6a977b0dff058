// The preferences file `preferences.json` in the application data directory: the colour theme, the
// quick-pane shortcut and the preferred interface language, which the front end needs at once.
//
// Invariants: the file is replaced whole through a uniquely named temporary file, fsync and rename,
// so readers see the old or the new complete record and overlapping saves never rename each other's
// half-written file; the file is pretty JSON with the three members in declaration order (absent ones
// as null) and no final line break. Nothing is cached: each call reads or writes the file anew.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "veltra/base/json/record.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::core {

// Application preferences that persist to disk.
struct AppPreferences {
  std::string theme = "light";
  std::optional<std::string> quick_pane_shortcut;
  std::optional<std::string> language;

  bool operator==(const AppPreferences&) const = default;
};

constexpr auto describe_type(std::type_identity<AppPreferences>) {
  return base::record<AppPreferences>("AppPreferences")
      .fields(base::required_field("theme", &AppPreferences::theme),
              base::optional_field("quick_pane_shortcut", &AppPreferences::quick_pane_shortcut)
                  .doc("Quick pane shortcut accelerator (e.g. \"CommandOrControl+Shift+.\")\n"
                       "If None, uses the default shortcut"),
              base::optional_field("language", &AppPreferences::language)
                  .doc("Preferred interface language (e.g. \"en\", \"es\", \"de\")\n"
                       "If None, uses system locale detection"))
      .doc("Application preferences that persist to disk.\n"
           "Only contains settings that should be saved between sessions.");
}

// The accelerator registered for the quick pane when the preferences name none.
inline constexpr std::string_view kDefaultQuickPaneShortcut = "Ctrl+Shift+.";

// Path of `preferences.json`, creating the application data directory. Errors: "Failed to get app
// data directory: <why>", "Failed to create app data directory: <why>".
base::Result<std::filesystem::path> preferences_file_path();

// Nothing for "light", "dark" or "system" (exactly); else "Invalid theme: must be 'light', 'dark', or 'system'".
base::Result<void> validate_theme(std::string_view theme);

// The stored preferences, or the defaults when the file does not exist. Errors: "Failed to read
// preferences file: <why>", "Failed to parse preferences: <reader error>". Never writes.
base::Result<AppPreferences> load_preferences();

// Replaces the file with `preferences` after checking the theme. Errors: the theme text, "Failed to
// write preferences file: <why>"; the previous file is unchanged after any error.
base::Result<void> save_preferences(const AppPreferences& preferences);

// The stored quick-pane shortcut for start-up; nothing on any failure (read and parse failures are
// logged as warnings). Never writes.
std::optional<std::string> load_saved_quick_pane_shortcut();

}  // namespace veltra::core

// Built once, in src/config/preferences.cpp.
VELTRA_EXTERN_RECORD(veltra::core::AppPreferences)
