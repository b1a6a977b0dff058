// Pieces shared by the crash-report client and native crash capture. Internal to veltra::base.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "veltra/base/crash/crash_reporting.hpp"

namespace veltra::base::detail {

// A new event id: 32 lowercase hexadecimal digits.
std::string new_event_id();

// The current UTC time (the wall time of `process_clock()`) as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string utc_timestamp_now();

// A stack frame object from one line of glibc's backtrace_symbols ("module(function+0x1a) [0x4011d6]").
nlohmann::json stack_frame_from_backtrace_line(std::string_view line);

// JSON text with ill-formed UTF-8 replaced rather than refused.
std::string dump_json(const nlohmann::json& value);

// A complete envelope holding one session update.
std::string session_envelope(const nlohmann::json& session);

// A client from SENTRY_DSN as `settings` read it: dormant (with a logged warning) on a read error or
// an invalid DSN, dormant silently when the value is absent or empty.
std::shared_ptr<CrashReportClient> create_client_from_settings(const CrashReportSettings& settings);

// Tells native crash capture that the coming abort was already sent as a fatal event, so the
// companion records it without sending it a second time. Async-signal-safe to read.
void mark_fatal_event_reported();

}  // namespace veltra::base::detail
