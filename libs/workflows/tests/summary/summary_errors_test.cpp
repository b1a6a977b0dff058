// The bare error code of the shared-summary path.
#include "veltra/workflows/summary/summary_errors.hpp"

#include <gtest/gtest.h>

namespace veltra::workflows {
namespace {

TEST(SummaryErrors, CacheMissIsTheWholeText) {
  EXPECT_EQ(summary_cache_miss().message, "SUMMARY_CACHE_MISS");
  EXPECT_EQ(summary_cache_miss().code(), "SUMMARY_CACHE_MISS");
  EXPECT_EQ(summary_cache_miss().detail(), "");
}

}  // namespace
}  // namespace veltra::workflows
