// A process runner for tests of modules that start programs: it records every command it is asked to
// start and answers from a script instead of running the program.
//
// - A run of a program gets the next scripted reply for that program (first in, first out): an
//   output (exit status, standard output and error, timed out or cancelled) or a start failure. The
//   reply's output lines go to the run's line callbacks as a real run would deliver them.
// - A spawn (or detached start) of a program starts the next scripted stand-in for it instead, a
//   real command such as a shell script that speaks the program's line protocol, or fails with a
//   scripted text; a `ChildProcess` cannot be faked, only substituted.
// - A call with nothing scripted for its program fails with "no scripted reply for <program>", so an
//   unexpected start shows in the test.
// Thread-safe: the module under test may start programs from several threads.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "veltra/base/process/process_runner.hpp"

namespace veltra::base {

class FakeProcessRunner final : public ProcessRunner {
 public:
  // One scripted answer to a run: `output`, or a failure with the text `failure` when it is set.
  struct Reply {
    ProcessOutput output;
    std::optional<std::string> failure;
  };

  enum class CallKind { run, spawn, spawn_detached };

  // One start the module asked for, with what it asked for, in call order.
  struct Call {
    CallKind kind = CallKind::run;
    ProcessCommand command;
    ProcessSetup setup;
    std::string stdin_data;  // runs only
  };

  // A run that exits with `exit_code` after printing `stdout_text` and `stderr_text`.
  static Reply exits(int exit_code, std::string stdout_text = {}, std::string stderr_text = {}) {
    Reply reply;
    reply.output.status.exit_code = exit_code;
    reply.output.stdout_text = std::move(stdout_text);
    reply.output.stderr_text = std::move(stderr_text);
    return reply;
  }
  // A run whose program cannot be started, failing with `text`.
  static Reply fails(std::string text) {
    Reply reply;
    reply.failure = std::move(text);
    return reply;
  }

  // Queues `reply` for the next run of `program`.
  void script_run(const std::string& program, Reply reply) {
    std::lock_guard lock(mutex_);
    runs_[program].push_back(std::move(reply));
  }
  // Queues a stand-in for the next spawn or detached start of `program`: the command really started
  // in its place, or the text the start fails with.
  void script_start(const std::string& program, Result<ProcessCommand> stand_in) {
    std::lock_guard lock(mutex_);
    starts_[program].push_back(std::move(stand_in));
  }

  // Every call so far, in order.
  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  Result<ProcessOutput> run(const ProcessCommand& command, const RunOptions& options) override {
    std::optional<Reply> reply;
    {
      std::lock_guard lock(mutex_);
      calls_.push_back({CallKind::run, command, options, options.stdin_data});
      reply = take(runs_, command.program);
    }
    if (!reply) return fail(fmt::format("no scripted reply for {}", command.program));
    if (reply->failure) return fail(*reply->failure);
    deliver_lines(reply->output.stdout_text, options.on_stdout_line);
    deliver_lines(reply->output.stderr_text, options.on_stderr_line);
    return std::move(reply->output);
  }

  Result<ChildProcess> spawn(const ProcessCommand& command, const SpawnOptions& options) override {
    auto stand_in = start(CallKind::spawn, command, options);
    if (!stand_in) return std::unexpected(stand_in.error());
    return ChildProcess::spawn(*stand_in, options);
  }

  Result<pid_t> spawn_detached(const ProcessCommand& command, const ProcessSetup& setup) override {
    auto stand_in = start(CallKind::spawn_detached, command, setup);
    if (!stand_in) return std::unexpected(stand_in.error());
    return base::spawn_detached(*stand_in, setup);
  }

 private:
  template <class Item>
  static std::optional<Item> take(std::map<std::string, std::deque<Item>>& queues, const std::string& program) {
    auto found = queues.find(program);
    if (found == queues.end() || found->second.empty()) return std::nullopt;
    Item item = std::move(found->second.front());
    found->second.pop_front();
    return item;
  }

  Result<ProcessCommand> start(CallKind kind, const ProcessCommand& command, const ProcessSetup& setup) {
    std::lock_guard lock(mutex_);
    calls_.push_back({kind, command, setup, {}});
    auto stand_in = take(starts_, command.program);
    if (!stand_in) return fail(fmt::format("no scripted reply for {}", command.program));
    return std::move(*stand_in);
  }

  // Each line of `text` without its "\n" or "\r\n", and a last unterminated one, as a real run
  // hands them to its callback.
  static void deliver_lines(std::string_view text, const std::function<void(std::string_view)>& callback) {
    if (!callback) return;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
      callback(line);
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
  }

  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::map<std::string, std::deque<Reply>> runs_;
  std::map<std::string, std::deque<Result<ProcessCommand>>> starts_;
};

}  // namespace veltra::base
