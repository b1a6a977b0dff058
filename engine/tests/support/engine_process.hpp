// Test and benchmark side of the engine protocol: starts the real `tessary-engine` binary with pipes
// on its standard input and output (standard error to a file) through veltra::base's child
// processes, and writes requests and reads replies with the engine's own protocol framing.
//
// One process per object; the destructor kills a process that still runs and reaps it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol_framing.hpp"
#include "veltra/base/process/child_process.hpp"
#include "veltra/test_support/test_files.hpp"

namespace tessary::testing {

using Json = nlohmann::json;

// Path of the engine binary under test.
std::filesystem::path engine_binary();

// Runs `program` with `args` to completion, its standard output to `stdout_file` and standard error to
// `stderr_file` (both may be /dev/null). Returns the exit status, or 128 + signal. Throws
// std::runtime_error when the program cannot be started.
int run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& stdout_file, const std::filesystem::path& stderr_file);

// The whole content of a file (what a program run here wrote, a log).
using veltra::base::testing::read_file_text;

class EngineProcess {
 public:
  // Starts `program` (the engine by default) with `args`; its standard error is appended to
  // `stderr_file`. Throws std::runtime_error when the program cannot be started.
  explicit EngineProcess(const std::vector<std::string>& args,
                         const std::filesystem::path& stderr_file = "/dev/null",
                         const std::filesystem::path& program = engine_binary());
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  pid_t pid() const { return child_.pid(); }

  // Writes raw bytes to the engine's standard input. False when the pipe is closed.
  bool write_bytes(std::string_view bytes);

  // Writes the request as one JSON line, then the samples as raw bytes when given.
  bool send(const Json& request, std::span<const float> payload = {});

  // Reads one reply line (without its line feed; the last one may lack it); none at the end of the
  // engine's output.
  std::optional<std::string> read_line();

  // Reads exactly `count` floats following a reply; none when the output ends first.
  std::optional<std::vector<float>> read_floats(std::size_t count);

  // Reads the logits behind a successful `ctc_logits` reply (its `logits_f32le_bytes`); none behind a
  // failure. Throws std::runtime_error when the output ends before them.
  std::vector<float> read_logits(const Json& reply);

  // Sends the request and reads its reply. Throws std::runtime_error when the engine's input is
  // closed or it ends its output instead of answering.
  Json call(const Json& request, std::span<const float> payload = {});

  // Closes the engine's standard input (the end of the requests).
  void close_input();

  // Waits for the engine to end; returns its exit status, or 128 + signal.
  int wait();

 private:
  veltra::base::ChildProcess child_;
  FrameReader replies_;
};

// The error detail of a failure reply, or "" when the reply is not a failure.
std::string error_detail(const Json& reply);

// A request of operation `op` (protocol version 1, id 1) with `fields` added.
Json request(const std::string& op, Json fields = Json::object());

}  // namespace tessary::testing
