// The workspace import: canonicalise, plan, check conflicts, then copy file by file with the kernel's
// in-kernel copy (copy_file_range, else sendfile), undoing this call's copies when one fails.
#include "veltra/core/workspace_import/workspace_import.hpp"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/files/path_containment.hpp"
#include "veltra/base/i18n/messages.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

// What the platform reports for a path with a NUL byte, which it cannot pass to the kernel.
constexpr std::string_view kNulByteReason = "file name contained an unexpected NUL byte";

// The largest piece handed to one copy call; the kernel copies less when it likes.
constexpr std::size_t kCopyChunk = std::size_t{1} << 30;

std::unexpected<base::Error> cli_error(std::string_view code, std::string_view detail) {
  const std::string key = "rust.cli." + std::string(code);
  return base::fail(base::translate_with_args(key, std::nullopt, {{"detail", detail}}));
}

std::unexpected<base::Error> failed(const std::error_code& error) { return cli_error("failed", error.message()); }

// The first component of `path` below `root`, when there is one.
std::optional<fs::path> first_component_below(const fs::path& root, const fs::path& path) {
  if (!base::path_lies_within(root, path)) return std::nullopt;
  auto it = path.begin();
  for (auto root_it = root.begin(); root_it != root.end(); ++root_it) ++it;
  if (it == path.end()) return std::nullopt;
  return *it;
}

bool is_hidden_dir_name(const fs::path& name) { return base::is_workspace_hidden_dir_name(name.native()); }

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now; the close error (a delayed write error on some file systems) counts.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

std::error_code errno_code(int error) { return {error, std::generic_category()}; }

// Copies `length` bytes from `in` to `out` at their current offsets.
std::error_code copy_bytes(int in, int out, std::uint64_t length) {
  std::uint64_t left = length;
  bool in_kernel_range = true;
  while (left > 0) {
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(left, kCopyChunk));
    ssize_t copied = -1;
    if (in_kernel_range) {
      copied = ::copy_file_range(in, nullptr, out, nullptr, chunk, 0);
      // Across file systems or on file systems without support: sendfile does the same job.
      if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        in_kernel_range = false;
        continue;
      }
    } else {
      copied = ::sendfile(out, in, nullptr, chunk);
    }
    if (copied < 0) {
      if (errno == EINTR) continue;
      return errno_code(errno);
    }
    // The source shrank while it was copied: what is there has been copied.
    if (copied == 0) break;
    left -= static_cast<std::uint64_t>(copied);
  }
  return {};
}

std::error_code copy_open_files(const fs::path& source, int out) {
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!in.valid()) return errno_code(errno);
  struct stat status {};
  if (::fstat(in.get(), &status) != 0) return errno_code(errno);
  if (auto error = copy_bytes(in.get(), out, static_cast<std::uint64_t>(status.st_size))) return error;
  if (::fsync(out) != 0) return errno_code(errno);
  return {};
}

struct PlanEntry {
  fs::path source;
  fs::path target;
};

struct ImportPlan {
  fs::path root;           // canonical workspace root
  fs::path import_folder;  // canonical root / "导入"
  std::vector<PlanEntry> entries;
};

// Adds the files under `source` (a file or a folder) with their targets below `target`.
base::Result<void> collect(ImportPlan& plan, const fs::path& source, const fs::path& target) {
  std::error_code ec;
  const fs::file_status status = fs::status(source, ec);
  if (!fs::is_directory(status)) {
    // Missing entries and entries that are neither file nor folder are passed over.
    if (!fs::is_regular_file(status)) return {};
    if (!base::path_lies_within(plan.root, target)) return cli_error("outside", target.string());
    plan.entries.push_back({source, target});
    return {};
  }
  fs::directory_iterator it(source, ec);
  if (ec) return failed(ec);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return failed(ec);
    const fs::directory_entry& entry = *it;
    const fs::path name = entry.path().filename();
    if (is_hidden_dir_name(name)) continue;  // the data of a nested workspace
    const bool is_link = entry.is_symlink(ec);
    if (ec) return failed(ec);
    if (is_link) return cli_error("outside", entry.path().string());
    if (auto added = collect(plan, entry.path(), target / name); !added) return added;
  }
  if (ec) return failed(ec);
  return {};
}

// Plans one picked path.
base::Result<void> plan_picked_path(ImportPlan& plan, const fs::path& given_root, const fs::path& picked) {
  // The kernel would cut the text at the NUL and act on another path than the one checked.
  if (picked.native().find('\0') != std::string::npos) return cli_error("failed", kNulByteReason);
  std::error_code ec;
  const fs::path canonical = fs::canonical(picked, ec);
  if (ec) return failed(ec);
  const bool inside = base::path_lies_within(plan.root, canonical);
  // A path named inside the workspace must stay inside once its links are resolved.
  const fs::path named = fs::absolute(picked, ec).lexically_normal();
  if (!ec && !inside && (base::path_lies_within(given_root, named) || base::path_lies_within(plan.root, named))) {
    return cli_error("outside", picked.string());
  }
  if (inside) {
    if (auto first = first_component_below(plan.root, canonical); first && is_hidden_dir_name(*first)) {
      return cli_error("outside", canonical.string());
    }
  }
  if (fs::is_directory(canonical, ec) && base::path_lies_within(canonical, plan.root) && !inside) {
    return cli_error("outside", canonical.string());
  }
  fs::path target;
  if (inside) {
    target = canonical;
  } else {
    const fs::path name = canonical.filename();
    if (name.empty()) return cli_error("arguments", "path");
    target = plan.import_folder / name;
  }
  return collect(plan, canonical, target);
}

// Refuses the plan when a target exists or two entries share one.
base::Result<void> check_conflicts(const ImportPlan& plan) {
  std::set<fs::path> targets;
  for (const PlanEntry& entry : plan.entries) {
    if (entry.source == entry.target) continue;
    std::error_code ec;
    if (fs::exists(entry.target, ec)) return cli_error("conflict", entry.target.string());
    if (!targets.insert(entry.target).second) return cli_error("conflict", entry.target.string());
  }
  return {};
}

// What one call has put on disk, undone when the import fails.
class CreatedByThisCall {
 public:
  CreatedByThisCall() = default;
  CreatedByThisCall(const CreatedByThisCall&) = delete;
  CreatedByThisCall& operator=(const CreatedByThisCall&) = delete;
  ~CreatedByThisCall() {
    if (kept_) return;
    std::error_code ignored;
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) fs::remove(*it, ignored);
    // Deepest folders first; a folder that holds anything else stays.
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) fs::remove(*it, ignored);
  }
  void keep() { kept_ = true; }
  void add_file(const fs::path& file) { files_.push_back(file); }

  // Creates `folder` with its missing parents, noting each folder it creates.
  std::error_code create_folders(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path probe = folder; !probe.empty() && !fs::exists(probe, ec); probe = probe.parent_path()) {
      missing.push_back(probe);
      if (probe == probe.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (fs::create_directory(*it, ec)) folders_.push_back(*it);
      if (ec) return ec;
    }
    return {};
  }

 private:
  bool kept_ = false;
  std::vector<fs::path> files_;
  std::vector<fs::path> folders_;
};

std::string relative_text(const fs::path& root, const fs::path& target) {
  std::string text = target.lexically_relative(root).string();
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace

base::Result<void> copy_into_new_file(const fs::path& source, const fs::path& target) {
  Descriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
  if (!out.valid()) return base::fail(base::errno_text(errno));
  std::error_code error = copy_open_files(source, out.get());
  if (!error && out.close() != 0) error = errno_code(errno);
  if (error) {
    out.close();
    std::error_code ignored;
    fs::remove(target, ignored);
    return base::fail(error.message());
  }
  return {};
}

base::Result<std::vector<ImportedFile>> import_workspace_files(const fs::path& workspace_root,
                                                               std::span<const fs::path> picked) {
  std::error_code ec;
  ImportPlan plan;
  plan.root = fs::canonical(workspace_root, ec);
  if (ec) return failed(ec);
  auto hidden = base::workspace_hidden_dir(plan.root);
  if (!hidden || !fs::is_directory(*hidden, ec)) return cli_error("workspace", plan.root.string());

  const fs::path import_folder = plan.root / fs::path(std::string(kImportFolderName));
  fs::create_directories(import_folder, ec);
  if (ec) return failed(ec);
  const fs::path canonical_import = fs::canonical(import_folder, ec);
  if (ec) return failed(ec);
  if (canonical_import != import_folder) return cli_error("outside", import_folder.string());
  plan.import_folder = import_folder;

  const fs::path given_root = fs::absolute(workspace_root, ec).lexically_normal();
  for (const fs::path& path : picked) {
    if (auto planned = plan_picked_path(plan, given_root, path); !planned) return std::unexpected(planned.error());
  }
  if (auto clear = check_conflicts(plan); !clear) return std::unexpected(clear.error());

  CreatedByThisCall created;
  std::vector<ImportedFile> imported;
  imported.reserve(plan.entries.size());
  for (const PlanEntry& entry : plan.entries) {
    bool copied = false;
    if (entry.source != entry.target) {
      const fs::path parent = entry.target.parent_path();
      if (auto made = created.create_folders(parent)) return failed(made);
      const fs::path canonical_parent = fs::canonical(parent, ec);
      if (ec || !base::path_lies_within(plan.root, canonical_parent)) return cli_error("outside", entry.target.string());
      if (auto done = copy_into_new_file(entry.source, entry.target); !done) {
        return cli_error("failed", done.error().message);
      }
      created.add_file(entry.target);
      copied = true;
    }
    imported.push_back({entry.source.string(), relative_text(plan.root, entry.target), copied});
  }
  created.keep();
  return imported;
}

}  // namespace veltra::core
