// Indexing options and the local model directory against a real configuration store.
#include "veltra/core/indexing/indexing_settings.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "veltra/core/config/config_store.hpp"
#include "veltra/core/config/resource_paths.hpp"
#include "veltra/test_support/temp_app_paths.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::core {
namespace {

class IndexingSettingsTest : public base::testing::TempAppPathsTest {
 protected:
  void SetUp() override { ASSERT_TRUE(init_config_store().has_value()); }
  void TearDown() override { set_configured_model_dir(std::nullopt); }
};

TEST_F(IndexingSettingsTest, AutoVideoUnderstandingReadsOnlyABooleanMember) {
  EXPECT_TRUE(indexing_auto_video_understanding());  // no value
  struct Case {
    nlohmann::json value;
    bool expected;
  };
  const Case cases[] = {
      {{{"autoVideoUnderstanding", false}}, false},
      {{{"autoVideoUnderstanding", true}}, true},
      {{{"autoVideoUnderstanding", "false"}}, true},
      {{{"autoVideoUnderstanding", 0}}, true},
      {{{"other", false}}, true},
      {nlohmann::json::array({false}), true},
      {nullptr, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(set_config_value(kIndexingSettingsKey, c.value).has_value());
    EXPECT_EQ(indexing_auto_video_understanding(), c.expected) << c.value.dump();
    // The fixed options do not follow the settings.
    EXPECT_EQ(indexing_text_embedding_model(), "embeddinggemma-2-Q8_0.gguf");
    EXPECT_FALSE(indexing_face_recognition_enabled());
    EXPECT_EQ(indexing_frame_collection_options(), (std::pair<std::int32_t, std::int32_t>{1, 10}));
  }
}

TEST_F(IndexingSettingsTest, UnreadableStoreCountsAsNoValue) {
  ASSERT_TRUE(set_config_value(kIndexingSettingsKey, {{"autoVideoUnderstanding", false}}).has_value());
  base::testing::write_file_text(config.data_dir / "config.store.json", "{ damaged");
  EXPECT_TRUE(indexing_auto_video_understanding());
  resolve_local_model_directory();
  EXPECT_EQ(configured_model_dir(), std::optional(config.local_data_dir / "models"));
}

TEST_F(IndexingSettingsTest, LocalModelDirectoryIsTheTrimmedSettingElseTheDataFolder) {
  const auto default_dir = config.local_data_dir / "models";
  struct Case {
    nlohmann::json value;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"  /mnt/models disk/ \t", "/mnt/models disk/"},
      {"/does/not/exist", "/does/not/exist"},
      {"   ", default_dir},
      {"", default_dir},
      {42, default_dir},
      {nullptr, default_dir},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(set_config_value(kLocalModelDirectoryKey, c.value).has_value());
    resolve_local_model_directory();
    EXPECT_EQ(configured_model_dir(), std::optional(c.expected)) << c.value.dump();
    EXPECT_EQ(resolve_models_dir().empty(), false);
  }
}

}  // namespace
}  // namespace veltra::core
