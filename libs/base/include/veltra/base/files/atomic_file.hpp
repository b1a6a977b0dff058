// Whole-file replacement for the small stores (preferences, recovery files, session files): readers
// see either the old content or the new, never a mix, even when the process dies part-way.
//
// The new content goes to a uniquely named temporary file beside the target (same directory, so
// same file system), is synced, and is renamed over the target; the directory is synced after the
// rename. On any failure before the rename the temporary file is removed and the target is left as it
// was. A process killed before the rename leaves only a hidden ".<name>.<random>.tmp" file behind.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "veltra/base/errors/result.hpp"

namespace veltra::base {

// Test seams of `write_file_atomically`.
struct AtomicWriteHooks {
  // Runs after the temporary file is written and synced, before the rename; an error (or an
  // exception) aborts the write as any other failure does.
  std::function<Result<void>(const std::filesystem::path& temp_path)> before_rename;
};

// The step at which a replacement failed: before the new content was complete in the temporary file
// (creating, writing, syncing or closing it), at the rename over the target, or after it (syncing
// the directory; the new content is then in place).
enum class AtomicWriteStep { write, rename, sync_directory };

struct AtomicWriteFailure {
  AtomicWriteStep step = AtomicWriteStep::write;
  std::string reason;  // the system's text of what failed ("Permission denied")
  Error error;         // the whole text: "failed to write <path>: <what failed>: <reason>"
  // Set when the temporary file could not be removed after the failure: the system's text.
  std::optional<std::string> cleanup_error;
};

// `write_file_atomically` for callers that tell the steps apart.
std::expected<void, AtomicWriteFailure> replace_file_atomically(const std::filesystem::path& path,
                                                                std::string_view bytes, mode_t mode = 0644,
                                                                const AtomicWriteHooks& hooks = {});

// Replaces the content of `path` with `bytes`, creating the file with `mode` (less the umask) when it
// is new or replaced. Errors: "failed to write <path>: <what failed>: <reason>"; the old content is
// intact after any error raised before the rename.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0644,
                                   const AtomicWriteHooks& hooks = {});

// The same for raw bytes (keys, salts, encrypted snapshots).
inline Result<void> write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                          mode_t mode = 0644, const AtomicWriteHooks& hooks = {}) {
  return write_file_atomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               mode, hooks);
}

}  // namespace veltra::base
