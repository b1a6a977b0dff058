// Reading and writing `preferences.json`.
#include "veltra/core/config/preferences.hpp"

#include <system_error>

#include "config/store_files.hpp"
#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/files/atomic_file.hpp"
#include "veltra/base/json/json_pretty.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/logging/log.hpp"

namespace veltra::core {
namespace {

constexpr std::string_view kTarget = "veltra::core::commands::preferences";

std::string debug_text(const std::optional<std::string>& value) {
  return value ? "Some(\"" + *value + "\")" : std::string("None");
}

}  // namespace

base::Result<std::filesystem::path> preferences_file_path() {
  auto dir = base::app_data_dir();
  if (!dir) return base::fail("Failed to get app data directory: " + dir.error().message);
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) return base::fail("Failed to create app data directory: " + detail::system_error_text(ec));
  return *dir / "preferences.json";
}

base::Result<void> validate_theme(std::string_view theme) {
  if (theme == "light" || theme == "dark" || theme == "system") return {};
  return base::fail("Invalid theme: must be 'light', 'dark', or 'system'");
}

base::Result<AppPreferences> load_preferences() {
  VELTRA_LOG_DEBUG(kTarget, "Loading preferences from disk");
  auto path = preferences_file_path();
  if (!path) return std::unexpected(path.error());
  if (!detail::metadata_readable(*path)) {
    VELTRA_LOG_INFO(kTarget, "Preferences file not found, using defaults");
    return AppPreferences{};
  }
  auto text = detail::read_file_text(*path);
  if (!text) {
    std::string message = "Failed to read preferences file: " + detail::system_error_text(text.error());
    VELTRA_LOG_ERROR(kTarget, message);
    return base::fail(message);
  }
  auto parsed = base::read_record_from_text<AppPreferences>(*text);
  if (!parsed) {
    VELTRA_LOG_ERROR(kTarget, "Failed to parse preferences JSON: " + parsed.error().text());
    return base::fail("Failed to parse preferences: " + parsed.error().text());
  }
  VELTRA_LOG_INFO(kTarget, "Successfully loaded preferences");
  return std::move(*parsed);
}

base::Result<void> save_preferences(const AppPreferences& preferences) {
  if (auto valid = validate_theme(preferences.theme); !valid) return valid;
  VELTRA_LOG_DEBUG(kTarget, "Saving preferences to disk: AppPreferences { theme: \"" + preferences.theme +
                                "\", quick_pane_shortcut: " + debug_text(preferences.quick_pane_shortcut) +
                                ", language: " + debug_text(preferences.language) + " }");
  auto path = preferences_file_path();
  if (!path) return std::unexpected(path.error());
  std::string text = base::pretty_json_text(base::write_json(preferences));
  if (auto written = base::replace_file_atomically(*path, text, 0644); !written) {
    const base::AtomicWriteFailure& failure = written.error();
    const bool finalizing = failure.step != base::AtomicWriteStep::write;
    std::string message =
        (finalizing ? "Failed to finalize preferences file: " : "Failed to write preferences file: ") +
        failure.error.message;
    VELTRA_LOG_ERROR(kTarget, message);
    if (finalizing && failure.cleanup_error) {
      VELTRA_LOG_WARN(kTarget, "Failed to remove temp file after rename failure: " + *failure.cleanup_error);
    }
    return base::fail(message);
  }
  VELTRA_LOG_INFO(kTarget, "Successfully saved preferences to " + path->string());
  return {};
}

std::optional<std::string> load_saved_quick_pane_shortcut() {
  auto path = preferences_file_path();
  if (!path) return std::nullopt;
  if (!detail::metadata_readable(*path)) return std::nullopt;
  auto text = detail::read_file_text(*path);
  if (!text) {
    VELTRA_LOG_WARN(kTarget, "Failed to read preferences: " + detail::system_error_text(text.error()));
    return std::nullopt;
  }
  auto parsed = base::read_record_from_text<AppPreferences>(*text);
  if (!parsed) {
    VELTRA_LOG_WARN(kTarget, "Failed to parse preferences: " + parsed.error().text());
    return std::nullopt;
  }
  return std::move(parsed->quick_pane_shortcut);
}

}  // namespace veltra::core

VELTRA_INSTANTIATE_RECORD(veltra::core::AppPreferences)
