// Starting crash reporting for a program run.
#include "veltra/core/config/program_crash_reporting.hpp"

#include <utility>

#include "veltra/base/files/app_paths.hpp"
#include "veltra/env/environment/env.hpp"

namespace veltra::core {

namespace {

// The given settings, or those of the embedded environment file when they name no DSN source.
base::CrashReportSettings settings_or_env(const base::CrashReportSettings& settings) {
  return settings.read_dsn ? settings : env::crash_report_settings_from_env();
}

}  // namespace

ProgramCrashReporting start_program_crash_reporting(const base::CrashReportSettings& settings) {
  ProgramCrashReporting reporting{base::init_sentry(settings_or_env(settings)), {}};
  if (auto local = base::app_local_data_dir()) {
    reporting.capture = base::start_crash_capture({.crash_dir = *local / "Crashes"});
  }
  return reporting;
}

std::optional<int> serve_crash_companion(std::span<const std::string_view> args) {
  auto channel = base::crash_reporter_server_channel(args);
  if (!channel) return std::nullopt;
  return base::run_crash_reporter_server(*channel, env::crash_report_settings_from_env());
}

}  // namespace veltra::core
