// The pieces of the report of an AI summary whose structured output failed validation (the report
// itself is `report_summary_validation_failure` in crash_reporting.hpp): the monitoring target, the
// message, and the fields of the structured warning event, so that consumers of structured events get
// the reason, the model and the task ids as separate values.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "veltra/base/crash/crash_reporting.hpp"
#include "veltra/base/logging/log.hpp"

namespace veltra::base {

inline constexpr std::string_view kSummaryValidationMessage = "AI summary output validation failed";

// The fields of the structured event, in order: `summary.reason`, `summary.model` (always, empty
// texts included), then `summary.task_id` and `summary.call_task_id` only when given.
std::vector<log::Field> summary_validation_event_fields(std::string_view reason, std::string_view model,
                                                        std::optional<std::string_view> task_id,
                                                        std::optional<std::string_view> call_task_id);

}  // namespace veltra::base
