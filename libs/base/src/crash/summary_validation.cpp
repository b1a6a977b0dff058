#include "veltra/base/crash/summary_validation.hpp"

#include <span>

#include <fmt/format.h>

namespace veltra::base {

std::vector<log::Field> summary_validation_event_fields(std::string_view reason, std::string_view model,
                                                        std::optional<std::string_view> task_id,
                                                        std::optional<std::string_view> call_task_id) {
  std::vector<log::Field> fields;
  fields.emplace_back("message", kSummaryValidationMessage);
  fields.emplace_back("summary.reason", reason);
  fields.emplace_back("summary.model", model);
  if (task_id) fields.emplace_back("summary.task_id", *task_id);
  if (call_task_id) fields.emplace_back("summary.call_task_id", *call_task_id);
  return fields;
}

void report_summary_validation_failure(std::string_view reason, std::string_view model,
                                       std::optional<std::string_view> task_id,
                                       std::optional<std::string_view> call_task_id) {
  if (!log::enabled(log::Level::warn, kMonitoringLogTarget)) return;
  log::write(log::Level::warn, kMonitoringLogTarget,
             fmt::format("[summary.validation] task_id={} call_task_id={} model={} reason={}",
                         task_id.value_or("none"), call_task_id.value_or("none"), model, reason));
  const auto fields = summary_validation_event_fields(reason, model, task_id, call_task_id);
  log::write(log::Event{log::Level::warn, kMonitoringLogTarget, std::span<const log::Field>(fields)});
}

}  // namespace veltra::base
