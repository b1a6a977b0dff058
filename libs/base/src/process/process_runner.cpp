// The real process runner: a forwarder to the child-process functions.
#include "veltra/base/process/process_runner.hpp"

namespace veltra::base {
namespace {

class SystemProcessRunner final : public ProcessRunner {
 public:
  Result<ProcessOutput> run(const ProcessCommand& command, const RunOptions& options) override {
    return run_process(command, options);
  }
  Result<ChildProcess> spawn(const ProcessCommand& command, const SpawnOptions& options) override {
    return ChildProcess::spawn(command, options);
  }
  Result<pid_t> spawn_detached(const ProcessCommand& command, const ProcessSetup& setup) override {
    return base::spawn_detached(command, setup);
  }
};

}  // namespace

ProcessRunner& system_process_runner() {
  static SystemProcessRunner runner;
  return runner;
}

}  // namespace veltra::base
