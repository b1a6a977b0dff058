// The execution log of workflow runs: line format, run numbering and the interrupted line.
#include "veltra/core/task_execution/execution_log.hpp"

#include <atomic>

#include "veltra/base/time/clock.hpp"

namespace veltra::core {
namespace {

// Runs are numbered from 1 for the life of the process.
std::atomic<std::uint64_t> next_run_number{1};

class ProcessExecutionLogSink final : public ExecutionLogSink {
 public:
  bool enabled(base::log::Level level) const override { return base::log::enabled(level, kExecutionLogTarget); }
  void write(base::log::Level level, std::string_view line) const override {
    base::log::write(level, kExecutionLogTarget, line);
  }
};

}  // namespace

const ExecutionLogSink& process_execution_log_sink() {
  static const ProcessExecutionLogSink sink;
  return sink;
}

std::uint64_t whole_milliseconds(std::chrono::nanoseconds duration) {
  if (duration.count() <= 0) return 0;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  const auto nanoseconds = duration - seconds;
  return static_cast<std::uint64_t>(seconds.count()) * 1000u + static_cast<std::uint64_t>(nanoseconds.count()) / 1'000'000u;
}

std::string format_execution_log_line(std::uint64_t run, std::string_view workflow, std::int32_t workspace,
                                      std::string_view stage, std::uint64_t elapsed_ms, std::uint64_t stage_ms,
                                      std::string_view detail) {
  return fmt::format("[workflow] run={} workflow={} workspace={} stage={} elapsed_ms={} stage_ms={} {}", run, workflow,
                     workspace, stage, elapsed_ms, stage_ms, detail);
}

ExecutionLog::ExecutionLog(std::string workflow, std::int32_t workspace, const ExecutionLogSink& sink)
    : workflow_(std::move(workflow)), workspace_(workspace), sink_(&sink) {
  run_ = next_run_number.fetch_add(1, std::memory_order_relaxed);
  run_started_at_ = base::process_clock().monotonic_now();
  stage_started_at_ = run_started_at_;
}

ExecutionLog ExecutionLog::start(std::string workflow, std::int32_t workspace, const ExecutionLogSink& sink) {
  ExecutionLog log(std::move(workflow), workspace, sink);
  log.write_line(base::log::Level::info, "state=started");
  return log;
}

ExecutionLog::ExecutionLog(ExecutionLog&& other) noexcept
    : run_started_at_(other.run_started_at_),
      stage_started_at_(other.stage_started_at_),
      workflow_(std::move(other.workflow_)),
      stage_(std::move(other.stage_)),
      run_(other.run_),
      workspace_(other.workspace_),
      finished_(other.finished_),
      owns_run_(other.owns_run_),
      sink_(other.sink_) {
  other.owns_run_ = false;
}

ExecutionLog::~ExecutionLog() {
  if (owns_run_ && !finished_) write_line(base::log::Level::warn, "state=interrupted");
}

void ExecutionLog::stage(std::string name) {
  write_line(base::log::Level::info, "state=stage_completed");
  stage_ = std::move(name);
  stage_started_at_ = base::process_clock().monotonic_now();
  write_line(base::log::Level::info, "state=started");
}

void ExecutionLog::log_state(std::string_view detail) { write_line(base::log::Level::info, detail); }

void ExecutionLog::complete() {
  write_line(base::log::Level::info, "state=completed");
  finished_ = true;
}

void ExecutionLog::write_line(base::log::Level level, std::string_view detail) const {
  if (!sink_->enabled(level)) return;
  const auto now = base::process_clock().monotonic_now();
  sink_->write(level, format_execution_log_line(run_, workflow_, workspace_, stage_,
                                                whole_milliseconds(now - run_started_at_),
                                                whole_milliseconds(now - stage_started_at_), detail));
}

}  // namespace veltra::core
