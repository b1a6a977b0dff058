// The execution log of long workflows: a trace of one workflow run in the application log, one line
// when the run starts, two when a stage ends and the next begins, detail lines the workflow chooses,
// one when the run completes and a warning when the run ends any other way.
//
// Every line reads
//   [workflow] run=<run> workflow=<name> workspace=<id> stage=<stage> elapsed_ms=<ms> stage_ms=<ms> <detail>
// with the run's process-wide number (1, 2, 3 ... in start order, across all workflows), whole
// milliseconds since the run and the stage started (monotonic time of `base::process_clock()`) and
// the detail text.
//
// Invariants:
//   - The log is a side channel: nothing here fails or returns an error.
//   - A line is formatted only when its level passes the sink's filter: detail and completion lines at
//     information level, the interrupted line at warning level.
//   - An `ExecutionLog` belongs to the one run that started it; the run counter is the only shared
//     state and is increased atomically. A moved-from log writes nothing.
// Workload: a handful of lines per run, a few runs a minute.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/logging/log.hpp"

namespace veltra::core {

// The log target of every execution-log line.
inline constexpr std::string_view kExecutionLogTarget = "veltra::commands::execution_log";

// Where the lines go. The default sends them to the process-wide logger under kExecutionLogTarget;
// tests hand in their own to see the lines and to choose the enabled levels.
class ExecutionLogSink {
 public:
  virtual ~ExecutionLogSink() = default;
  virtual bool enabled(base::log::Level level) const = 0;
  virtual void write(base::log::Level level, std::string_view line) const = 0;
};

// The sink of the process-wide logger; lives for the whole process.
const ExecutionLogSink& process_execution_log_sink();

// Whole milliseconds of `duration`: seconds times 1000 plus the nanoseconds divided by 1,000,000,
// the remainder dropped. A negative duration gives 0.
std::uint64_t whole_milliseconds(std::chrono::nanoseconds duration);

// One filled line (see the header comment).
std::string format_execution_log_line(std::uint64_t run, std::string_view workflow, std::int32_t workspace,
                                      std::string_view stage, std::uint64_t elapsed_ms, std::uint64_t stage_ms,
                                      std::string_view detail);

class ExecutionLog {
 public:
  // Takes the next run number, opens the stage "prepare" and writes "state=started". The sink must
  // outlive the log.
  static ExecutionLog start(std::string workflow, std::int32_t workspace,
                            const ExecutionLogSink& sink = process_execution_log_sink());

  ExecutionLog(ExecutionLog&& other) noexcept;
  ExecutionLog& operator=(ExecutionLog&&) = delete;
  ExecutionLog(const ExecutionLog&) = delete;
  ExecutionLog& operator=(const ExecutionLog&) = delete;
  // Writes "state=interrupted" at warning level when the run was not completed.
  ~ExecutionLog();

  // Writes "state=stage_completed" for the current stage, switches to `name` and writes
  // "state=started" for it.
  void stage(std::string name);

  // Writes one information line ending with `detail`.
  void log_state(std::string_view detail);

  // The same with a detail formatted from `format` and `args`, only when information lines are enabled.
  template <class... Args>
  void log_state(fmt::format_string<Args...> format, Args&&... args) {
    if (!sink_->enabled(base::log::Level::info)) return;
    log_state(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
  }

  // Writes "state=completed" and marks the run finished; later lines are written as usual.
  void complete();

  std::uint64_t run() const { return run_; }
  const std::string& current_stage() const { return stage_; }
  bool finished() const { return finished_; }

 private:
  ExecutionLog(std::string workflow, std::int32_t workspace, const ExecutionLogSink& sink);
  void write_line(base::log::Level level, std::string_view detail) const;

  std::chrono::steady_clock::time_point run_started_at_;
  std::chrono::steady_clock::time_point stage_started_at_;
  std::string workflow_;
  std::string stage_ = "prepare";
  std::uint64_t run_ = 0;
  std::int32_t workspace_ = 0;
  bool finished_ = false;
  bool owns_run_ = true;  // false once moved from
  const ExecutionLogSink* sink_;
};

}  // namespace veltra::core
