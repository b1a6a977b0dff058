// Recovery files: emergency copies of unsaved front-end work, one JSON file per name in the
// `recovery` directory of the application data directory, with a typed error for the front end.
//
// Invariants: a name passes `validate_store_filename` before it becomes a path, so no name can leave
// the recovery directory; a save is atomic (unique temporary file, fsync, rename), so a load sees the
// old or the new complete file and overlapping saves never clobber each other's temporary file; a
// saved text is at most 10485760 bytes of pretty JSON with object keys in ascending byte order; the
// clean-up removes only ".json" files older than seven days. The values are never looked into.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "veltra/base/time/clock.hpp"

#include "veltra/base/json/record.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::core {

inline constexpr std::uint32_t kRecoveryMaxBytes = 10 * 1024 * 1024;
inline constexpr std::int64_t kRecoveryMaxAgeSeconds = 604800;

namespace recovery_error {
struct ValidationError {
  std::string message;
};
struct DataTooLarge {
  std::uint32_t max_bytes = 0;
};
struct IoError {
  std::string message;
};
struct ParseError {
  std::string message;
};
constexpr auto describe_type(std::type_identity<ValidationError>) {
  return base::record<ValidationError>("ValidationError").fields(base::required_field("message", &ValidationError::message));
}
constexpr auto describe_type(std::type_identity<DataTooLarge>) {
  return base::record<DataTooLarge>("DataTooLarge").fields(base::required_field("max_bytes", &DataTooLarge::max_bytes));
}
constexpr auto describe_type(std::type_identity<IoError>) {
  return base::record<IoError>("IoError").fields(base::required_field("message", &IoError::message));
}
constexpr auto describe_type(std::type_identity<ParseError>) {
  return base::record<ParseError>("ParseError").fields(base::required_field("message", &ParseError::message));
}
}  // namespace recovery_error

// Error types for recovery operations (typed for frontend matching): written as one object whose
// `type` names the variant, its members beside it. std::monostate is `FileNotFound`.
struct RecoveryError {
  std::variant<std::monostate, recovery_error::ValidationError, recovery_error::DataTooLarge,
               recovery_error::IoError, recovery_error::ParseError>
      error;

  static RecoveryError file_not_found() { return {std::monostate{}}; }
  static RecoveryError validation(std::string message) { return {recovery_error::ValidationError{std::move(message)}}; }
  static RecoveryError too_large() { return {recovery_error::DataTooLarge{kRecoveryMaxBytes}}; }
  static RecoveryError io(std::string message) { return {recovery_error::IoError{std::move(message)}}; }
  static RecoveryError parse(std::string message) { return {recovery_error::ParseError{std::move(message)}}; }
};

constexpr auto describe_type(std::type_identity<RecoveryError>) {
  return base::internally_tagged("RecoveryError", &RecoveryError::error, "type",
                           {"FileNotFound", "ValidationError", "DataTooLarge", "IoError", "ParseError"})
      .doc("Error types for recovery operations (typed for frontend matching)")
      .variant_docs({"File does not exist (expected case, not a failure)", "Filename validation failed",
                     "Data exceeds size limit", "File system read/write error",
                     "JSON serialization/deserialization error"});
}

template <class T>
using RecoveryResult = std::expected<T, RecoveryError>;

// The recovery directory, created with its parents. Errors: "Failed to get app data directory:
// <why>", "Failed to create recovery directory: <why>".
base::Result<std::filesystem::path> ensure_recovery_directory();

// Nothing for a name of 1 to 100 characters matching ^[a-zA-Z0-9_-]+(\.[a-zA-Z0-9]+)?$; else the
// text of the first rule it fails.
base::Result<void> validate_store_filename(std::string_view name);

// Stores `data` as `<filename>.json`, replacing an earlier copy atomically.
RecoveryResult<void> save_emergency_data(std::string_view filename, const nlohmann::json& data);

// The value stored under `filename`; `FileNotFound` when there is none. Never changes the file.
RecoveryResult<nlohmann::json> load_emergency_data(std::string_view filename);

// Removes ".json" copies last modified more than seven days before `now` (the process clock's wall
// time by default); returns how many.
RecoveryResult<std::uint32_t> cleanup_old_recovery_files(
    std::chrono::system_clock::time_point now = base::process_clock().wall_now());

}  // namespace veltra::core

// Built once, in src/config/recovery.cpp.
VELTRA_EXTERN_RECORD(veltra::core::recovery_error::ValidationError)
VELTRA_EXTERN_RECORD(veltra::core::recovery_error::DataTooLarge)
VELTRA_EXTERN_RECORD(veltra::core::recovery_error::IoError)
VELTRA_EXTERN_RECORD(veltra::core::recovery_error::ParseError)
VELTRA_EXTERN_UNION(veltra::core::RecoveryError)
