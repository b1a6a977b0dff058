// veltra-cli: process entry. Answers --version and --help; the commands arrive with their subsystems.
// Started with "--crash-reporter-server=<channel>" it serves as the crash companion of its parent.
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "veltra/core/crash_reporting.hpp"

namespace {

constexpr std::string_view kProductNameZh = "维拉总结";
constexpr std::string_view kIntroductionEn =
    "Download videos, transcribe speech, and summarize the key points to learn more efficiently.";
constexpr std::string_view kIntroductionZh =
    "下载视频、转录文稿、提炼总结，快速掌握视频重点，提升学习效率。";

bool has_arg(std::span<const std::string_view> args, std::string_view wanted) {
  for (auto arg : args) {
    if (arg == wanted) return true;
  }
  return false;
}

// The value after the first `--lang`, or empty.
std::string_view lang_option(std::span<const std::string_view> args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--lang") return i + 1 < args.size() ? args[i + 1] : std::string_view{};
  }
  return {};
}

void print_version(std::string_view lang) {
  fmt::print("{} Veltra {}\n\n{}\n", kProductNameZh, VELTRA_VERSION,
             lang == "en" ? kIntroductionEn : kIntroductionZh);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (auto channel = veltra::core::crash_reporter_server_channel(args)) {
    return veltra::core::run_crash_reporter_server(*channel);
  }
  std::string_view lang = lang_option(args);
  if (!lang.empty() && lang != "zh" && lang != "en") {
    fmt::print(stderr, "Invalid or missing argument: --lang\n");
    return 2;
  }
  if (has_arg(args, "--version") || has_arg(args, "-v")) {
    print_version(lang);
    return 0;
  }
  fmt::print(stderr, "Usage: veltra-cli --version [--lang zh|en]\n");
  return 2;
}
