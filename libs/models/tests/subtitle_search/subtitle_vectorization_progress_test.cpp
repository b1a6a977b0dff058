// The vectorisation progress payload as the front end reads it, and its log line in both languages.
#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/models/subtitle_search/subtitle_vectorization_progress.hpp"

namespace veltra::models {
namespace {

TEST(SubtitleVectorizationProgress, PayloadAndLogLine) {
  const SubtitleVectorizationProgress progress{3, 12, 25, 1840};
  EXPECT_EQ(base::write_json(progress), R"({"completed":3,"total":12,"progressPercent":25,"elapsedMs":1840})");
  auto read = base::read_record_from_text<SubtitleVectorizationProgress>(base::write_json(progress));
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(*read, progress);

  base::set_process_locale("en");
  EXPECT_EQ(subtitle_vectorization_progress_line(progress), "Vectorized subtitle 3/12 (25%)");
  base::set_process_locale("zh");
  const std::string chinese = subtitle_vectorization_progress_line(progress);
  base::set_process_locale("en");
  EXPECT_EQ(chinese, "已完成第 3/12 条字幕向量化（25%）");
  EXPECT_EQ(subtitle_vectorization_progress_line({4294967295u, 4294967295u, 100, 0}),
            "Vectorized subtitle 4294967295/4294967295 (100%)");
}

}  // namespace
}  // namespace veltra::models
