#include <gtest/gtest.h>

#include "veltra/base/crash/summary_validation.hpp"

namespace veltra::base {
namespace {

TEST(SummaryValidationEvent, CarriesTheFailureAsSeparateFieldsInOrder) {
  using log::Field;
  EXPECT_EQ(summary_validation_event_fields("missing title", "gpt", std::nullopt, std::nullopt),
            (std::vector<Field>{{"message", "AI summary output validation failed"},
                                {"summary.reason", "missing title"},
                                {"summary.model", "gpt"}}));
  EXPECT_EQ(summary_validation_event_fields("", "", "t1", "c2"),
            (std::vector<Field>{{"message", "AI summary output validation failed"},
                                {"summary.reason", ""},
                                {"summary.model", ""},
                                {"summary.task_id", "t1"},
                                {"summary.call_task_id", "c2"}}));
  EXPECT_EQ(summary_validation_event_fields("r", "m", std::nullopt, "c").back().name, "summary.call_task_id");
}

}  // namespace
}  // namespace veltra::base
