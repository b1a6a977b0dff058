// Child processes for tests of what must hold between processes (file locks, atomic replacement,
// state kept only in files). Each child is forked from the test process, runs only the given work and
// leaves with _exit, so it shares nothing with the test afterwards but the files; the test waits for
// every child it started.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace veltra::base::testing {

// Runs `work(0)` ... `work(count - 1)` in `count` child processes at the same time and waits for all of
// them. True when every child ran its work and the work returned true; false when one did not, or when
// a child could not be started.
inline bool all_succeed_in_child_processes(int count, const std::function<bool(int)>& work) {
  std::vector<pid_t> children;
  bool all = true;
  for (int index = 0; index < count; ++index) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(work(index) ? 0 : 1);
    if (child < 0) {
      all = false;
      break;
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) all = false;
  }
  return all;
}

// Runs `work` in one child process and waits for it: true when the work returned true there.
inline bool succeeds_in_child_process(const std::function<bool()>& work) {
  return all_succeed_in_child_processes(1, [&](int) { return work(); });
}

}  // namespace veltra::base::testing
