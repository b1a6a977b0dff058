// tessary-engine: the inference engine program. Parses its command line, prints what it is asked to
// print, or sets up the standard streams and serves protocol requests until its input ends.
//
// Command lines: `--version`, `--runtime-info`, `--prepare-runtime` (each alone), `serve` and
// `serve --parent-pid <pid>`. Exit statuses: 0 at the end of input (or when the watched parent ends),
// 2 for a usage error, 3 when set-up fails.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "engine.hpp"
#include "parent_watchdog.hpp"
#include "protocol.hpp"
#include "runtime_info.hpp"
#include "whisper_recognizer.hpp"

namespace {

constexpr int exit_usage = 2;
constexpr int exit_setup_failed = 3;

int usage() {
  std::fputs("Usage: tessary-engine serve | --version\n", stderr);
  return exit_usage;
}

int print_line(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : exit_setup_failed;
}

// Serve start-up: moves descriptor 1 to standard error so that nothing a library prints can mix with
// the replies, which go to a private duplicate of the original standard output.
int serve() {
  const int reply_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (reply_fd < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    return exit_setup_failed;
  }
  std::FILE* replies = ::fdopen(reply_fd, "wb");
  if (replies == nullptr) {
    ::close(reply_fd);
    return exit_setup_failed;
  }
  // A client that has gone away makes writes fail with an error instead of killing the engine.
  std::signal(SIGPIPE, SIG_IGN);
  tessary::install_library_log_filter();
  {
    tessary::Engine engine;
    tessary::serve_requests(engine, STDIN_FILENO, replies);
    std::fclose(replies);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    return print_line(tessary::version_line());
  }
  if (args.size() == 1 && args[0] == "--runtime-info") {
    return print_line(tessary::runtime_info().dump() + "\n");
  }
  if (args.size() == 1 && args[0] == "--prepare-runtime") {
    try {
      return print_line(tessary::prepare_runtime_info().dump() + "\n");
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return exit_setup_failed;
    }
  }
  if (args.empty() || args[0] != "serve" || (args.size() != 1 && args.size() != 3) ||
      (args.size() == 3 && args[1] != "--parent-pid")) {
    return usage();
  }
  if (args.size() == 3) {
    const auto pid = tessary::parse_parent_pid(args[2]);
    if (!pid) {
      return exit_usage;
    }
    if (!tessary::start_parent_watchdog(*pid)) {
      return exit_setup_failed;
    }
  }
  return serve();
}
