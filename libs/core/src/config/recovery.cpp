// Recovery file commands: name check, size bound, atomic save, load and age clean-up.
#include "veltra/core/config/recovery.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "config/store_files.hpp"
#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/files/atomic_file.hpp"
#include "veltra/base/json/json_pretty.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/base/text/text_patterns.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::core {
namespace {

constexpr std::string_view kTarget = "veltra::core::commands::recovery";
constexpr std::size_t kMaxNameChars = 100;

const base::TextPattern& filename_pattern() {
  static const base::TextPattern pattern = base::TextPattern::compile("^[a-zA-Z0-9_-]+(\\.[a-zA-Z0-9]+)?$").value();
  return pattern;
}

// Ready path of a validated name's recovery file.
RecoveryResult<std::filesystem::path> recovery_file_for(std::string_view filename) {
  if (auto valid = validate_store_filename(filename); !valid) {
    return std::unexpected(RecoveryError::validation(valid.error().message));
  }
  auto dir = ensure_recovery_directory();
  if (!dir) return std::unexpected(RecoveryError::io(dir.error().message));
  return *dir / (std::string(filename) + ".json");
}

}  // namespace

base::Result<std::filesystem::path> ensure_recovery_directory() {
  auto data = base::app_data_dir();
  if (!data) return base::fail("Failed to get app data directory: " + data.error().message);
  auto dir = *data / "recovery";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return base::fail("Failed to create recovery directory: " + detail::system_error_text(ec));
  return dir;
}

base::Result<void> validate_store_filename(std::string_view name) {
  if (name.empty()) return base::fail("Filename cannot be empty");
  if (base::count_scalars(name) > kMaxNameChars) return base::fail("Filename too long (max 100 characters)");
  if (!filename_pattern().is_match(name)) {
    return base::fail("Invalid filename: only alphanumeric characters, dashes, underscores, and dots allowed");
  }
  return {};
}

RecoveryResult<void> save_emergency_data(std::string_view filename, const nlohmann::json& data) {
  VELTRA_LOG_INFO(kTarget, "Saving emergency data to file: " + std::string(filename));
  if (auto valid = validate_store_filename(filename); !valid) {
    return std::unexpected(RecoveryError::validation(valid.error().message));
  }
  std::string text = base::write_pretty_json_value(data);
  if (text.size() > kRecoveryMaxBytes) return std::unexpected(RecoveryError::too_large());
  auto path = recovery_file_for(filename);
  if (!path) return std::unexpected(path.error());
  if (auto written = base::replace_file_atomically(*path, text, 0644); !written) {
    const base::AtomicWriteFailure& failure = written.error();
    if (failure.step == base::AtomicWriteStep::write) {
      VELTRA_LOG_ERROR(kTarget, "Failed to write emergency data file: " + failure.error.message);
    } else {
      VELTRA_LOG_ERROR(kTarget, "Failed to finalize emergency data file: " + failure.error.message);
      if (failure.cleanup_error) {
        VELTRA_LOG_WARN(kTarget, "Failed to remove temp file after rename failure: " + *failure.cleanup_error);
      }
    }
    return std::unexpected(RecoveryError::io(failure.reason));
  }
  VELTRA_LOG_INFO(kTarget, "Successfully saved emergency data to " + path->string());
  return {};
}

RecoveryResult<nlohmann::json> load_emergency_data(std::string_view filename) {
  VELTRA_LOG_INFO(kTarget, "Loading emergency data from file: " + std::string(filename));
  auto path = recovery_file_for(filename);
  if (!path) return std::unexpected(path.error());
  if (!detail::metadata_readable(*path)) {
    VELTRA_LOG_INFO(kTarget, "Recovery file not found: " + path->string());
    return std::unexpected(RecoveryError::file_not_found());
  }
  auto text = detail::read_file_text(*path);
  if (!text) {
    std::string message = detail::system_error_text(text.error());
    VELTRA_LOG_ERROR(kTarget, "Failed to read recovery file: " + message);
    return std::unexpected(RecoveryError::io(message));
  }
  auto value = base::parse_json_value(*text);
  if (!value) {
    VELTRA_LOG_ERROR(kTarget, "Failed to parse recovery JSON: " + value.error().text());
    return std::unexpected(RecoveryError::parse(value.error().text()));
  }
  VELTRA_LOG_INFO(kTarget, "Successfully loaded emergency data");
  return std::move(*value);
}

RecoveryResult<std::uint32_t> cleanup_old_recovery_files(std::chrono::system_clock::time_point now) {
  VELTRA_LOG_INFO(kTarget, "Cleaning up old recovery files");
  auto dir = ensure_recovery_directory();
  if (!dir) return std::unexpected(RecoveryError::io(dir.error().message));
  std::int64_t now_seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  if (now_seconds < 0) return std::unexpected(RecoveryError::io("system clock is set before 1970"));
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir->c_str()), ::closedir);
  if (!listing) {
    std::string message = base::errno_text(errno);
    VELTRA_LOG_ERROR(kTarget, "Failed to read recovery directory: " + message);
    return std::unexpected(RecoveryError::io(message));
  }
  const std::int64_t cutoff = now_seconds - kRecoveryMaxAgeSeconds;
  std::uint32_t removed = 0;
  // A failure on one entry never stops the clean-up; only a listing that keeps failing ends it.
  int failures_in_a_row = 0;
  constexpr int kMaxFailuresInARow = 8;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) {
      if (errno == 0) break;
      VELTRA_LOG_WARN(kTarget, "Failed to read directory entry: " + base::errno_text(errno));
      if (++failures_in_a_row >= kMaxFailuresInARow) break;
      continue;
    }
    failures_in_a_row = 0;
    const std::filesystem::path path = *dir / entry->d_name;
    if (path.extension() != ".json") continue;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      VELTRA_LOG_WARN(kTarget, "Failed to get file metadata: " +
                                   detail::system_error_text(std::error_code(errno, std::generic_category())));
      continue;
    }
    if (st.st_mtim.tv_sec < 0) {
      VELTRA_LOG_WARN(kTarget, "Failed to convert modification time: modification time is before 1970");
      continue;
    }
    if (static_cast<std::int64_t>(st.st_mtim.tv_sec) < cutoff) {
      std::error_code remove_ec;
      if (!std::filesystem::remove(path, remove_ec) && remove_ec) {
        VELTRA_LOG_WARN(kTarget, "Failed to remove old recovery file: " + detail::system_error_text(remove_ec));
      } else {
        VELTRA_LOG_INFO(kTarget, "Removed old recovery file: " + path.string());
        ++removed;
      }
    }
  }
  VELTRA_LOG_INFO(kTarget, "Cleanup complete. Removed " + std::to_string(removed) + " old recovery files");
  return removed;
}

}  // namespace veltra::core

VELTRA_INSTANTIATE_RECORD(veltra::core::recovery_error::ValidationError)
VELTRA_INSTANTIATE_RECORD(veltra::core::recovery_error::DataTooLarge)
VELTRA_INSTANTIATE_RECORD(veltra::core::recovery_error::IoError)
VELTRA_INSTANTIATE_RECORD(veltra::core::recovery_error::ParseError)
VELTRA_INSTANTIATE_UNION(veltra::core::RecoveryError)
