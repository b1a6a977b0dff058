// The parent watchdog (see parent_watchdog.hpp).
#include "parent_watchdog.hpp"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <thread>

namespace tessary {
namespace {

[[noreturn]] void watch_parent_process(int pidfd) {
  pollfd parent{pidfd, POLLIN, 0};
  while (::poll(&parent, 1, -1) < 0 && errno == EINTR) {
  }
  ::close(pidfd);
  ::_exit(0);
}

}  // namespace

std::optional<std::uint32_t> parse_parent_pid(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at == text.size()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) {
      return std::nullopt;
    }
  }
  auto pid = static_cast<std::uint32_t>(value);
  if (negative) {
    pid = static_cast<std::uint32_t>(0U - pid);
  }
  if (pid < 2) {
    return std::nullopt;
  }
  return pid;
}

bool start_parent_watchdog(std::uint32_t pid) {
  if (pid > static_cast<std::uint32_t>(INT_MAX)) {
    return false;  // no process has such a number
  }
  // glibc 2.36 declares pidfd_open without C linkage for C++, so the system call is made directly.
  const auto pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0U));
  if (pidfd < 0) {
    return false;
  }
  std::thread(watch_parent_process, pidfd).detach();
  return true;
}

}  // namespace tessary
