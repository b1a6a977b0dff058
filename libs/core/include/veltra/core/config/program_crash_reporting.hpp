// Crash reporting for one run of a Veltra program (the desktop application, the command-line
// program): the process-wide client configured from `SENTRY_DSN` of the embedded environment file, and
// native crash capture through a companion process re-started from the same executable.
//
// A program calls `serve_crash_companion` first thing in main (the companion is the program itself,
// started with "--crash-reporter-server=<channel>"), then `start_program_crash_reporting` once, and
// keeps the result until it ends.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "veltra/base/crash/crash_reporting.hpp"

namespace veltra::core {

// Both halves of a program's crash reporting; dropping it ends the release-health session, flushes
// pending reports and stops native capture.
struct ProgramCrashReporting {
  base::CrashReportGuard client;
  base::CrashCaptureHandle capture;
};

// Starts the client from `settings` (without a DSN source: the embedded environment file; dormant
// when the DSN is empty; an unreadable value is logged and leaves it dormant) and native crash
// capture, whose reports go to "Crashes" under the application's local data directory (capture is
// left off when that directory cannot be resolved). Never fails.
ProgramCrashReporting start_program_crash_reporting(const base::CrashReportSettings& settings = {});

// When the arguments make this process the crash companion of its parent, serves it and returns the
// exit status; none otherwise.
std::optional<int> serve_crash_companion(std::span<const std::string_view> args);

}  // namespace veltra::core
