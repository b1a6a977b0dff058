// Opening the task store (see the header for the order of the steps and their error texts).
#include "veltra/models/tasks/task_store_opening.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/models/tasks/task_execution_store.hpp"

namespace veltra::models {
namespace {

std::optional<std::string> environment_value(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

TaskStoreStartupSwitches read_task_store_startup_switches() {
  return {environment_value(kStartupLatestVariable), environment_value(kStartupResumeVariable)};
}

std::optional<std::int64_t> parse_startup_task_id(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view digits = *text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // Parsed with the sign, so that the smallest 64-bit value (whose magnitude has no positive
  // counterpart) is accepted and one below it overflows.
  const std::string signed_digits = negative ? "-" + std::string(digits) : std::string(digits);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(signed_digits.data(), signed_digits.data() + signed_digits.size(), value);
  if (error != std::errc() || end != signed_digits.data() + signed_digits.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> startup_latest_task_id() {
  const auto text = environment_value(kStartupLatestVariable);
  return parse_startup_task_id(text ? std::optional<std::string_view>(*text) : std::nullopt);
}

std::filesystem::path executor_lock_file_path(const std::filesystem::path& database_path) {
  std::filesystem::path lock = database_path;
  lock.replace_extension("executor.lock");
  return lock;
}

ExecutorLockFile::ExecutorLockFile(ExecutorLockFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

ExecutorLockFile& ExecutorLockFile::operator=(ExecutorLockFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ExecutorLockFile::~ExecutorLockFile() {
  if (fd_ >= 0) ::close(fd_);
}

base::Result<ExecutorLockFile> ExecutorLockFile::open(const std::filesystem::path& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return base::fail(fmt::format("{}: {}", path.string(), base::errno_text(errno)));
  return ExecutorLockFile(path, fd);
}

base::Result<TaskStore> open_task_store(const std::filesystem::path& database_path,
                                        const TaskStoreStartupSwitches& switches) {
  const std::filesystem::path lock_path = executor_lock_file_path(database_path);
  if (const std::filesystem::path lock_dir = lock_path.parent_path(); !lock_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(lock_dir, ec);
    if (ec) return base::fail(fmt::format("{}: {}", lock_dir.string(), ec.message()));
  }
  auto lock_file = ExecutorLockFile::open(lock_path);
  if (!lock_file) return std::unexpected(lock_file.error());

  if (auto parent = base::ensure_sqlite_parent_dir(database_path); !parent) return std::unexpected(parent.error());
  auto connection = connect_task_store(database_path);
  if (!connection) return std::unexpected(connection.error());
  if (auto table = ensure_task_executions_table(*connection); !table) return std::unexpected(table.error());
  if (auto tokens = ensure_task_token_columns(*connection); !tokens) return std::unexpected(tokens.error());

  const auto latest_switch = parse_startup_task_id(switches.startup_latest);
  std::int64_t latest = 0;
  if (latest_switch) {
    latest = *latest_switch;
  } else {
    auto largest = latest_task_execution_id(*connection);
    if (!largest) return std::unexpected(largest.error());
    latest = *largest;
  }
  return TaskStore{database_path, std::move(*lock_file), latest, parse_startup_task_id(switches.startup_resume)};
}

base::Result<base::Connection> connect_task_store(const std::filesystem::path& database_path) {
  auto connection = base::Connection::open(database_path, {.create_if_missing = true});
  if (!connection) {
    return base::fail_with(fmt::format("Failed to open task queue database {}: ", base::sqlite_url_for_path(database_path)),
                           connection.error());
  }
  return std::move(*connection);
}

base::Error task_queue_unavailable(const base::Error& opening_error) {
  return base::Error{base::translate_with_args("rust.task_queue.unavailable", std::nullopt, {{"error", opening_error.message}})};
}

}  // namespace veltra::models
