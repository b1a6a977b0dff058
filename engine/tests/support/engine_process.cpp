// Test and benchmark side of the engine protocol (see engine_process.hpp).
#include "engine_process.hpp"

#include <stdexcept>
#include <utility>

namespace tessary::testing {
namespace {

using veltra::base::ChildProcess;
using veltra::base::StdioMode;

int exit_status(const veltra::base::ExitStatus& status) {
  return status.exit_code ? *status.exit_code : 128 + status.signal.value_or(0);
}

ChildProcess start(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::filesystem::path& stderr_file) {
  veltra::base::SpawnOptions options;
  options.stdin_mode = StdioMode::pipe;
  options.stdout_mode = StdioMode::pipe;
  options.stderr_mode = StdioMode::file;
  options.stderr_file = {stderr_file, true};
  auto child = ChildProcess::spawn({program.string(), args}, options);
  if (!child) {
    throw std::runtime_error(child.error().message);
  }
  return std::move(*child);
}

}  // namespace

std::filesystem::path engine_binary() { return TESSARY_ENGINE_PATH; }

int run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& stdout_file, const std::filesystem::path& stderr_file) {
  veltra::base::RunOptions options;
  options.stdout_mode = StdioMode::file;
  options.stdout_file = {stdout_file};
  options.stderr_mode = StdioMode::file;
  options.stderr_file = {stderr_file};
  auto result = veltra::base::run_process({program.string(), args}, options);
  if (!result) {
    throw std::runtime_error(result.error().message);
  }
  return exit_status(result->status);
}

EngineProcess::EngineProcess(const std::vector<std::string>& args, const std::filesystem::path& stderr_file,
                             const std::filesystem::path& program)
    : child_(start(program, args, stderr_file)), replies_([this](std::span<char> buffer) -> std::size_t {
        return child_.read_some(veltra::base::OutputStream::standard_output, buffer).value_or(0);
      }) {}

bool EngineProcess::write_bytes(std::string_view bytes) { return child_.write_stdin(bytes).has_value(); }

bool EngineProcess::send(const Json& request, std::span<const float> payload) {
  return write_bytes(json_line(request)) && (payload.empty() || write_bytes(payload_bytes(payload)));
}

std::optional<std::string> EngineProcess::read_line() {
  std::string line;
  if (!replies_.read_line(line)) {
    return std::nullopt;
  }
  return line;
}

std::optional<std::vector<float>> EngineProcess::read_floats(std::size_t count) {
  std::vector<float> values(count);
  if (!replies_.read_floats(values)) {
    return std::nullopt;
  }
  return values;
}

std::vector<float> EngineProcess::read_logits(const Json& reply) {
  if (!reply.is_object() || !reply.contains("ok") || reply.at("ok") != true) {
    return {};
  }
  const std::int64_t bytes = reply.at("result").at("logits_f32le_bytes");
  auto values = read_floats(static_cast<std::size_t>(bytes / 4));
  if (!values) {
    throw std::runtime_error("the logits behind the reply are missing");
  }
  return std::move(*values);
}

Json EngineProcess::call(const Json& request, std::span<const float> payload) {
  if (!send(request, payload)) {
    throw std::runtime_error("the engine's input is closed");
  }
  const auto line = read_line();
  if (!line) {
    throw std::runtime_error("the engine ended its output instead of answering " + request.dump());
  }
  return Json::parse(*line);
}

void EngineProcess::close_input() { child_.close_stdin(); }

int EngineProcess::wait() {
  auto status = child_.wait();
  if (!status) {
    throw std::runtime_error(status.error().message);
  }
  return exit_status(*status);
}

std::string error_detail(const Json& reply) {
  if (!reply.is_object() || !reply.contains("error") || reply["ok"] != false) {
    return "";
  }
  return reply["error"].value("detail", "");
}

Json request(const std::string& op, Json fields) {
  Json r = {{"version", 1}, {"id", 1}, {"op", op}};
  r.update(fields);
  return r;
}

}  // namespace tessary::testing
