// Reading task parameters and media processing requests: required keys in
// declaration order, "defaulted: absent" fields, switches that default to false, the default summary
// options of a summary task, the analysis mode, and the array forms.
#include <gtest/gtest.h>

#include "veltra/test_support/record_read_expectations.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/core/task_parameters/task_parameter_records.hpp"

namespace veltra::core {
namespace {

using base::testing::expect_reads;
using base::testing::read_ok;

TEST(TaskParameterRecords, LocalTranscriptionNeedsOnlyWorkspaceAndMedia) {
  const auto p = read_ok<LocalTranscriptionTaskParameters>(R"({"workspaceId":3,"mediaFilePath":"a.mp4"})");
  EXPECT_EQ(p, (LocalTranscriptionTaskParameters{std::nullopt, std::nullopt, std::nullopt, 3, "a.mp4", std::nullopt,
                                                 false}));
  expect_reads<LocalTranscriptionTaskParameters>({
      {R"({"mediaFilePath":"a"})", "missing field `workspaceId`"},
      {R"({"workspaceId":3})", "missing field `mediaFilePath`"},
      {R"({"workspaceId":3,"mediaFilePath":"a","favoritesSettings":null})", "invalid type: null, expected a boolean"},
      {R"({"workspaceId":3,"mediaFilePath":"a","reuseShared":null})", std::nullopt},
      {R"({"workspaceId":2147483648,"mediaFilePath":"a"})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"workspaceId":"3","mediaFilePath":"a"})", "invalid type: string \"3\", expected i32"},
      {R"({"workspaceId":3,"mediaFilePath":"a","_cliConfig":{"_parentTaskId":4,"x":[[[]]]}})", std::nullopt},
  });
}

TEST(TaskParameterRecords, RequiredKeysAreReportedInDeclarationOrder) {
  expect_reads<VideoDownloadTaskParameters>({{R"({})", "missing field `workspaceId`"},
                                             {R"({"workspaceId":1})", "missing field `url`"}});
  expect_reads<SubtitleTranslationTaskParameters>({
      {R"({"targetLanguage":"en"})", "missing field `workspaceId`"},
      {R"({"workspaceId":1,"targetLanguage":"en"})", "missing field `mediaFilePath`"},
      {R"({"workspaceId":1,"mediaFilePath":"m"})", "missing field `targetLanguage`"},
      // The array form fails at the first required field's position, not at the array's length.
      {R"([])", "invalid length 4, expected struct SubtitleTranslationTaskParameters with 7 elements"},
  });
  expect_reads<LocalSubtitleTaskParameters>(
      {{R"({"workspaceId":1,"mediaFilePath":"m","sourceLine":-1})", "invalid value: integer `-1`, expected u32"}});
}

TEST(TaskParameterRecords, SummaryOptionsDefaultOnlyWhenAbsent) {
  const auto absent = read_ok<VideoSummaryTaskParameters>(R"({"workspaceId":1,"relativePath":"v.mp4"})");
  ASSERT_EQ(absent.options.selections.size(), 4u);
  const char* sections[] = {"overview", "chapters", "conclusions", "questions"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(absent.options.selections[i].section, sections[i]);
    EXPECT_TRUE(absent.options.selections[i].enabled);
    EXPECT_FALSE(absent.options.selections[i].prompt);
  }
  const auto empty = read_ok<VideoSummaryTaskParameters>(R"({"workspaceId":1,"relativePath":"v","options":{}})");
  EXPECT_TRUE(empty.options.selections.empty());
  expect_reads<VideoSummaryTaskParameters>({
      {R"({"workspaceId":1,"relativePath":"v","options":null})", "invalid type: null, expected struct VideoSummaryOptions"},
      {R"({"workspaceId":1,"relativePath":"v","options":{"selections":null}})", "invalid type: null, expected a sequence"},
  });
  // The queue sets notifyWhenReady in place, after the other keys: order does not matter.
  const auto appended = read_ok<VideoSummaryTaskParameters>(
      R"({"workspaceId":1,"relativePath":"v","favoritesSettings":true,"notifyWhenReady":true})");
  EXPECT_TRUE(appended.notify_when_ready);
  EXPECT_TRUE(appended.favorites_settings);
  expect_reads<RemoteTranscriptionTaskParameters>(
      {{R"({"workspaceId":1,"mediaFilePath":"m"})", "missing field `options`"}});
}

TEST(VideoSummaryOptions, CommandArgumentsAndStoredOptions) {
  // As a command argument (parsed value) and as stored text alike.
  const auto from_value = base::read_record_from_value<models::VideoSummaryOptions>(base::JsonValue::object());
  ASSERT_TRUE(from_value.has_value());
  EXPECT_TRUE(from_value->selections.empty());
  const auto null_list = base::read_record_from_value<models::VideoSummaryOptions>(base::JsonValue{{"selections", nullptr}});
  ASSERT_FALSE(null_list.has_value());
  EXPECT_EQ(null_list.error().text(), "invalid type: null, expected a sequence");
  EXPECT_TRUE(read_ok<models::VideoSummaryOptions>("[]").selections.empty());
  const auto stored = read_ok<models::VideoSummaryOptions>(R"({"selections":[{"section":"quotes","enabled":false}],"x":1})");
  ASSERT_EQ(stored.selections.size(), 1u);
  EXPECT_EQ(stored.selections[0], (models::VideoSummarySectionOption{"quotes", false, std::nullopt}));
  // Each selection is read as a section option: a broken one fails the whole options.
  expect_reads<models::VideoSummaryOptions>({
      {R"({"selections":[{"section":"overview"},{"enabled":true}]})", "missing field `section`"},
      {R"({"selections":["overview"]})", "invalid type: string \"overview\", expected struct VideoSummarySectionOption"},
      {R"({"selections":[["overview"]]})", std::nullopt},
  });
}

TEST(VideoSummarySectionOption, DefaultsArrayFormAndNulls) {
  const auto only = read_ok<models::VideoSummarySectionOption>(R"({"section":"overview"})");
  EXPECT_TRUE(only.enabled);
  EXPECT_FALSE(only.prompt);
  EXPECT_EQ(read_ok<models::VideoSummarySectionOption>(R"(["overview"])"), only);
  expect_reads<models::VideoSummarySectionOption>({
      {R"({"section":"x","enabled":null})", "invalid type: null, expected a boolean"},
      {R"({"enabled":true})", "missing field `section`"},
  });
}

TEST(TaskParameterRecords, ExportTasksReadTheirRequests) {
  expect_reads<MultipleClipExportTaskParameters>({
      {R"({"workspaceId":1,"request":{"mediaFilePath":"m","outputDirectory":"/o","fileName":"f","mergeShots":true,"shots":[]}})",
       std::nullopt},
      {R"({"workspaceId":1,"request":{}})", "missing field `mediaFilePath`"},
      {R"({"workspaceId":1,"request":null})", "invalid type: null, expected struct ExportShotsRequest"},
  });
  expect_reads<TranscriptSelectionExportTaskParameters>({
      {R"({"workspaceId":1,"request":{"mediaFilePath":"m","mode":"highlight","segments":[],"format":"mp4"}})",
       std::nullopt},
      {R"({"workspaceId":1,"request":{"mediaFilePath":"m","mode":"cut","segments":[],"format":"mp4"}})",
       "unknown variant `cut`, expected `highlight` or `delete`"},
  });
}

TEST(TaskParameterRecords, AnalysisModeAndHeldValues) {
  EXPECT_EQ(read_ok<ShotVisualUnderstandingTaskParameters>(R"({"workspaceId":1,"relativePath":"v"})").analysis_mode,
            ShotVisualAnalysisMode::deep);
  EXPECT_EQ(read_ok<ShotVisualUnderstandingTaskParameters>(R"({"workspaceId":1,"relativePath":"v","analysisMode":"light"})")
                .analysis_mode,
            ShotVisualAnalysisMode::light);
  expect_reads<ShotVisualUnderstandingTaskParameters>(
      {{R"({"workspaceId":1,"relativePath":"v","analysisMode":"medium"})",
        "unknown variant `medium`, expected `deep` or `light`"}});

  const auto held = read_ok<SubtitleTranslationTaskParameters>(
      R"({"workspaceId":1,"mediaFilePath":"m","targetLanguage":"en","localSavingsEstimate":{"a":[1,2.5]},"estimatedSavings":3})");
  EXPECT_EQ(held.local_savings_estimate, (base::JsonValue{{"a", {1, 2.5}}}));
  EXPECT_EQ(held.estimated_savings, 3.0);
  const auto null_held = read_ok<SubtitleTranslationTaskParameters>(
      R"({"workspaceId":1,"mediaFilePath":"m","targetLanguage":"en","localSavingsEstimate":null})");
  EXPECT_FALSE(null_held.local_savings_estimate.has_value());
}

TEST(TaskParameterRecords, WorkspaceIndexArrayForm) {
  EXPECT_EQ(read_ok<WorkspaceIndexTaskParameters>("[7,null]"), (WorkspaceIndexTaskParameters{7, std::nullopt, false}));
  expect_reads<WorkspaceIndexTaskParameters>(
      {{"[7]", "invalid length 1, expected struct WorkspaceIndexTaskParameters with 3 elements"}});
}

TEST(MediaProcessingRequest, Reading) {
  const auto minimal = read_ok<MediaProcessingRequest>(
      R"({"workspaceId":1,"relativePath":"a.mp4","operations":[],"force":false,"rebuild":false,"autoTranscribe":true,"remote":false})");
  EXPECT_FALSE(minimal.target_language.has_value());
  EXPECT_FALSE(minimal.language.has_value());
  EXPECT_TRUE(minimal.cli_config.is_null());

  const auto with_config = read_ok<MediaProcessingRequest>(
      R"({"workspaceId":1,"relativePath":"a","operations":["index"],"force":true,"rebuild":false,"autoTranscribe":false,"remote":true,"targetLanguage":null,"_cliConfig":{"_parentTaskId":42,"f":-1.5}})");
  EXPECT_EQ(with_config.cli_config, (base::JsonValue{{"_parentTaskId", 42}, {"f", -1.5}}));
  EXPECT_TRUE(with_config.cli_config["_parentTaskId"].is_number_unsigned());
  EXPECT_EQ(read_ok<MediaProcessingRequest>(
                R"({"workspaceId":1,"relativePath":"a","operations":[],"force":true,"rebuild":false,"autoTranscribe":false,"remote":true,"_cliConfig":"x"})")
                .cli_config,
            base::JsonValue("x"));
  // Nine elements: `_cliConfig` is left out at the end and is null.
  EXPECT_TRUE(read_ok<MediaProcessingRequest>(R"([1,"a",[],true,false,false,true,null,"en"])").cli_config.is_null());

  expect_reads<MediaProcessingRequest>({
      {R"({"workspaceId":1,"relativePath":"a","operations":[],"force":true,"rebuild":false,"autoTranscribe":false})",
       "missing field `remote`"},
      {R"({"workspaceId":1,"relativePath":"a","operations":[],"force":"yes","rebuild":false,"autoTranscribe":false,"remote":true})",
       "invalid type: string \"yes\", expected a boolean"},
      {R"({"workspaceId":1.0,"relativePath":"a","operations":[],"force":true,"rebuild":false,"autoTranscribe":false,"remote":true})",
       "invalid type: floating point `1.0`, expected i32"},
      {R"({"workspaceId":1,"relativePath":"a","operations":[],"force":true,"rebuild":false,"autoTranscribe":false,"remote":true,"language":5})",
       "invalid type: integer `5`, expected a string"},
      {R"([1,"a",[],true,false,false,true,null])",
       "invalid length 8, expected struct MediaProcessingRequest with 10 elements"},
  });

  // As a command argument (parsed value), without position.
  base::JsonResult<MediaProcessingRequest> from_value = base::read_record_from_value<MediaProcessingRequest>(
      base::JsonValue{{"workspaceId", 1}, {"relativePath", "a"}, {"operations", base::JsonValue::array()}});
  ASSERT_FALSE(from_value.has_value());
  EXPECT_EQ(from_value.error().text(), "missing field `force`");
}

}  // namespace
}  // namespace veltra::core
