// Test and benchmark side of the engine protocol (see engine_process.hpp).
#include "engine_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace tessary::testing {
namespace {

std::vector<char*> argv_of(const std::filesystem::path& program, const std::vector<std::string>& args,
                           std::vector<std::string>& storage) {
  storage.clear();
  storage.push_back(program.string());
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  return argv;
}

int decode_status(int raw) {
  if (WIFEXITED(raw)) {
    return WEXITSTATUS(raw);
  }
  return 128 + WTERMSIG(raw);
}

}  // namespace

std::filesystem::path engine_binary() { return TESSARY_ENGINE_PATH; }

int run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& stdout_file, const std::filesystem::path& stderr_file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> storage;
  std::vector<char*> argv = argv_of(program, args, storage);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(spawned));
  }
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return decode_status(raw);
}

EngineProcess::EngineProcess(const std::vector<std::string>& args, const std::filesystem::path& stderr_file,
                             const std::filesystem::path& program)
    : buffer_(1 << 16) {
  // A request written to an engine that has ended must fail, not kill the test.
  ::signal(SIGPIPE, SIG_IGN);
  int input[2];
  int output[2];
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  std::vector<std::string> storage;
  std::vector<char*> argv = argv_of(program, args, storage);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  input_fd_ = input[1];
  output_fd_ = output[0];
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(spawned));
  }
}

EngineProcess::~EngineProcess() {
  close_input();
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    wait();
  }
  if (output_fd_ >= 0) {
    ::close(output_fd_);
  }
}

bool EngineProcess::write_bytes(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(input_fd_, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool EngineProcess::send(const Json& request, std::span<const float> payload) {
  if (!write_bytes(request.dump() + "\n")) {
    return false;
  }
  return payload.empty() ||
         write_bytes({reinterpret_cast<const char*>(payload.data()), payload.size_bytes()});
}

bool EngineProcess::fill() {
  begin_ = 0;
  end_ = 0;
  for (;;) {
    const ssize_t got = ::read(output_fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    end_ = static_cast<std::size_t>(got);
    return true;
  }
}

std::optional<std::string> EngineProcess::read_line() {
  std::string line;
  for (;;) {
    if (begin_ == end_ && !fill()) {
      return std::nullopt;  // a line without its line feed is not a complete reply
    }
    const char* start = buffer_.data() + begin_;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    if (newline != nullptr) {
      line.append(start, newline);
      begin_ += static_cast<std::size_t>(newline - start) + 1;
      return line;
    }
    line.append(start, end_ - begin_);
    begin_ = end_;
  }
}

std::optional<std::vector<float>> EngineProcess::read_floats(std::size_t count) {
  std::vector<float> values(count);
  auto* out = reinterpret_cast<char*>(values.data());
  std::size_t needed = count * sizeof(float);
  std::size_t done = 0;
  while (done < needed) {
    if (begin_ == end_ && !fill()) {
      return std::nullopt;
    }
    const std::size_t take = std::min(needed - done, end_ - begin_);
    std::memcpy(out + done, buffer_.data() + begin_, take);
    begin_ += take;
    done += take;
  }
  return values;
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

void EngineProcess::close_input() {
  if (input_fd_ >= 0) {
    ::close(input_fd_);
    input_fd_ = -1;
  }
}

int EngineProcess::wait() {
  if (!status_) {
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    status_ = decode_status(raw);
  }
  return *status_;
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
