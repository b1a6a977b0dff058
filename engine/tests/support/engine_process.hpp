// Test and benchmark side of the engine protocol: starts the real `tessary-engine` binary with pipes
// on its standard input and output (standard error to a file), writes requests with their float32
// payloads and reads reply lines and the raw floats behind them.
//
// One process per object; the destructor kills a process that still runs and reaps it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessary::testing {

using Json = nlohmann::json;

// Path of the engine binary under test.
std::filesystem::path engine_binary();

// Runs `program` with `args` to completion, its standard output to `stdout_file` and standard error to
// `stderr_file` (both may be /dev/null). Returns the exit status, or 128 + signal.
int run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& stdout_file, const std::filesystem::path& stderr_file);

class EngineProcess {
 public:
  // Starts `program` (the engine by default) with `args`; its standard error goes to `stderr_file`.
  explicit EngineProcess(const std::vector<std::string>& args,
                         const std::filesystem::path& stderr_file = "/dev/null",
                         const std::filesystem::path& program = engine_binary());
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Writes raw bytes to the engine's standard input. False when the pipe is closed.
  bool write_bytes(std::string_view bytes);

  // Writes the request as one compact JSON line, then the samples as raw bytes when given.
  bool send(const Json& request, std::span<const float> payload = {});

  // Reads one reply line (without its line feed); none at the end of the engine's output.
  std::optional<std::string> read_line();

  // Reads exactly `count` floats following a reply; none when the output ends first.
  std::optional<std::vector<float>> read_floats(std::size_t count);

  // Sends the request and reads its reply. Throws std::runtime_error when the engine's input is
  // closed or it ends its output instead of answering.
  Json call(const Json& request, std::span<const float> payload = {});

  // Closes the engine's standard input (the end of the requests).
  void close_input();

  // Waits for the engine to end; returns its exit status, or 128 + signal.
  int wait();

 private:
  bool fill();

  pid_t pid_ = -1;
  int input_fd_ = -1;
  int output_fd_ = -1;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::optional<int> status_;
};

// The error detail of a failure reply, or "" when the reply is not a failure.
std::string error_detail(const Json& reply);

// A request of operation `op` (protocol version 1, id 1) with `fields` added.
Json request(const std::string& op, Json fields = Json::object());

}  // namespace tessary::testing
