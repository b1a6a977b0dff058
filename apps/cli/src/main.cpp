// veltra-cli: process entry. Sets the message language from `--lang`, answers --version and --help;
// any other command line starts crash reporting (unless it names a --profile) and, until the commands
// arrive with their subsystems, is refused.
// Started with "--crash-reporter-server=<channel>" it serves as the crash companion of its parent.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/core/config/program_crash_reporting.hpp"

namespace {

using veltra::base::translate;
using veltra::base::translate_with_args;

bool has_arg(std::span<const std::string_view> args, std::string_view wanted) {
  for (auto arg : args) {
    if (arg == wanted) return true;
  }
  return false;
}

struct LangOption {
  bool present = false;
  std::optional<std::string_view> value;  // none when `--lang` is the last argument
};

// The first `--lang` and the argument after it; later ones are ignored.
LangOption lang_option(std::span<const std::string_view> args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--lang") continue;
    if (i + 1 < args.size()) return {true, args[i + 1]};
    return {true, std::nullopt};
  }
  return {};
}

// The arguments without the first `--lang` and its value.
std::vector<std::string_view> without_lang(std::span<const std::string_view> args) {
  std::vector<std::string_view> rest;
  bool skipped = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!skipped && args[i] == "--lang") {
      skipped = true;
      ++i;
      continue;
    }
    rest.push_back(args[i]);
  }
  return rest;
}

// The product name is always shown in Chinese; the introduction follows `--lang`, Chinese by default.
void print_version(std::string_view introduction_language) {
  fmt::print("{} Veltra {}\n\n{}\n", translate("rust.cli.product_name", "zh"), VELTRA_VERSION,
             translate("rust.cli.introduction", introduction_language));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (auto status = veltra::core::serve_crash_companion(args)) return *status;

  // Everything printed from here on, errors included, is in the language `--lang` asks for.
  LangOption lang = lang_option(args);
  if (lang.present) veltra::base::set_process_locale(veltra::base::normalize_locale(lang.value));
  if (lang.present && lang.value != "zh" && lang.value != "en") {
    fmt::print(stderr, "{}\n", translate_with_args("rust.cli.arguments", std::nullopt, {{"detail", "--lang"}}));
    return 2;
  }

  if (has_arg(args, "--version") || has_arg(args, "-v")) {
    print_version(lang.present ? *lang.value : "zh");
    return 0;
  }
  std::vector<std::string_view> rest = without_lang(args);
  if (rest.empty() || has_arg(args, "--help") || has_arg(args, "-h")) {
    fmt::print("{}\n", translate("rust.cli.help"));
    return 0;
  }

  // The application path: warnings and errors on standard error, and crash reporting for the run
  // (a run under a named profile reports nothing).
  veltra::base::log::init_log_formatter();
  std::optional<veltra::core::ProgramCrashReporting> crash_reporting;
  if (!has_arg(args, "--profile")) crash_reporting.emplace(veltra::core::start_program_crash_reporting());

  std::string detail = fmt::format("\"{}\" is not available in this build yet; only --help and --version are",
                                   rest.front());
  fmt::print(stderr, "{}\n", translate_with_args("rust.cli.failed", std::nullopt, {{"detail", detail}}));
  return 2;
}
