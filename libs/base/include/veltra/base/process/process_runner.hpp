// The process-starting seam: an interface over the child-process functions, so that a module that
// starts programs (ffmpeg, yt-dlp, the engine) takes a `ProcessRunner&` and a test can hand it a fake
// that records the commands and answers with scripted outputs or failures, or starts a stand-in.
//
// The three operations mirror `run_process`, `ChildProcess::spawn` and `spawn_detached` exactly (same
// arguments, results and errors); `system_process_runner()` is the real implementation and simply
// forwards to them. The free functions stay the way to start a program where no test needs to
// substitute it.
//
// Contract for implementations: thread-safe (a module may start programs from several workers at
// once), and every call either starts nothing or hands the caller what it started.
#pragma once

#include <sys/types.h>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/process/child_process.hpp"

namespace veltra::base {

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  // Runs `command` to completion, as `run_process`.
  virtual Result<ProcessOutput> run(const ProcessCommand& command, const RunOptions& options) = 0;
  // Starts `command` as a child the caller owns, as `ChildProcess::spawn`.
  virtual Result<ChildProcess> spawn(const ProcessCommand& command, const SpawnOptions& options) = 0;
  // Starts `command` as a background process that outlives the caller, as `spawn_detached`.
  virtual Result<pid_t> spawn_detached(const ProcessCommand& command, const ProcessSetup& setup) = 0;
};

// The runner that starts real programs through the child-process functions. Stateless; one instance
// serves the whole process and lives as long as it.
ProcessRunner& system_process_runner();

}  // namespace veltra::base
