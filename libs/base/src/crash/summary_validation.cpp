// The structured event of a rejected AI summary.
#include "veltra/base/crash/summary_validation.hpp"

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

}  // namespace veltra::base
