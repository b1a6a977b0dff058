// A program that starts crash reporting and native crash capture, then ends as asked:
//   veltra_crash_test_program <segv|abort|terminate|exit> <crash directory>
// Started with "--crash-reporter-server=<channel>" it is its own crash companion.
#include <cstdlib>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "veltra/base/crash/crash_reporting.hpp"

namespace {

// Kept out of line so the faulting access happens in a frame of its own.
[[gnu::noinline]] void write_through(volatile int* pointer) { *pointer = 42; }

// An exception that leaves a thread's function ends the process through std::terminate.
void throw_on_another_thread() {
  std::thread([] { throw std::runtime_error("summary worker lost its model"); }).join();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (auto channel = veltra::base::crash_reporter_server_channel(args)) {
    return veltra::base::run_crash_reporter_server(*channel);
  }
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: veltra_crash_test_program <segv|abort|terminate|exit> <crash directory>\n");
    return 2;
  }
  auto guard = veltra::base::init_sentry();
  auto capture = veltra::base::start_crash_capture({.crash_dir = std::string(args[1])});
  if (!capture.active()) return 3;
  if (args[0] == "segv") write_through(reinterpret_cast<volatile int*>(std::atoi("0")));
  if (args[0] == "abort") std::abort();
  if (args[0] == "terminate") throw_on_another_thread();
  return 0;
}
