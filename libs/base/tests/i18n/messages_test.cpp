#include "veltra/base/i18n/messages.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "veltra/base/i18n/task_config.hpp"
#include "veltra/embedded/veltra_base.hpp"

namespace veltra::base {
namespace {

// Number of keys of the catalogue, in each language.
constexpr std::size_t kFullCatalogueKeyCount = 748;
// Texts with line breaks in the whole catalogue.
constexpr std::size_t kFullCatalogueMultiLineTexts = 3;

// Keys whose Chinese text is, on purpose, the same as the English one.
const std::set<std::string> kSameTextInBothLanguages = {
    "rust.ai_correction.detail_33",
};

// Keys per area (`rust.<area>`, or the first word outside `rust.`).
const std::map<std::string, std::size_t> kKeysPerArea = {
    {"rust.local_subtitle", 10}, {"rust.manual_transcript_edit", 2}, {"rust.remote_transcription", 7},
    {"rust.shared_transcript", 2}, {"rust.transcript", 63},          {"rust.transcript_marks", 13},
    {"rust.face_cluster", 6},     {"rust.face_db", 3},               {"rust.face_vec", 14},
    {"rust.speaker", 26},         {"rust.cli", 21},                  {"rust.cli_install", 11},
    {"rust.common", 2},           {"rust.database", 2},              {"rust.error", 1},
    {"rust.external", 15},        {"rust.fonts", 2},                 {"rust.menu", 1},
    {"rust.onboarding", 1},       {"rust.task", 2},                  {"rust.task_queue", 2},
    {"rust.workspace", 9},        {"space", 8},                      {"rust.ai_correction", 61},
    {"rust.dazozo_hotwords", 5},
    {"rust.agent_processing", 1},     {"rust.ai_duplicates", 6},          {"rust.ai_highlights", 9},
    {"rust.ai_task", 2},              {"rust.shared_summary", 1},         {"rust.subtitle_translation", 14},
    {"rust.video_summary", 24},       {"rust.bilibili", 8},               {"rust.kuaishou_favorites", 5},
    {"rust.scheduled_task", 6},       {"rust.video_audio_diagnostic", 1}, {"rust.video_description", 1},
    {"rust.video_download", 6},       {"rust.video_publication", 1},      {"rust.video_source", 1},
    {"rust.web_login", 3},            {"rust.xiaohongshu", 11},           {"rust.xiaoyuzhou", 6},
    {"rust.youtube", 32},             {"embedding", 2},                   {"rust.embedding", 4},
    {"rust.index", 60},               {"rust.media_probe", 5},            {"rust.subtitle_search", 1},
    {"rust.subtitle_vectorization", 5}, {"rust.vector_models", 2},        {"rust.identify_keyframes", 15},
    {"rust.image_comprehend", 12},    {"rust.shot_comprehend", 27},       {"rust.shot_comprehend_to_vec", 8},
    {"rust.transcript_shots", 4},     {"rust.video_shots", 4},            {"rust.export", 37},
    {"rust.export_frame", 8},         {"rust.export_shots", 7},           {"rust.export_timeline", 8},
    {"rust.asr", 22},                 {"rust.audio_slice", 3},            {"rust.ctc", 32},
    {"rust.language_detection", 23},  {"rust.model_download", 11},        {"rust.tessary", 2},
    {"rust.vad", 13},
    {"rust.search", 6},
};

std::string area_of(const std::string& key) {
  std::size_t first = key.find('.');
  if (key.starts_with("rust.")) return key.substr(0, key.find('.', first + 1));
  return key.substr(0, first);
}

// Placeholder names of `text`, once each; fails the test when a "{{" does not open a well-formed `{{name}}`.
std::set<std::string> placeholders(const std::string& key, const std::string& text) {
  std::set<std::string> names;
  for (std::size_t at = text.find("{{"); at != std::string::npos; at = text.find("{{", at + 2)) {
    std::size_t close = text.find("}}", at + 2);
    std::string name = close == std::string::npos ? std::string() : text.substr(at + 2, close - at - 2);
    bool well_formed = !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") ==
                                            std::string::npos;
    EXPECT_TRUE(well_formed) << key << ": malformed placeholder at " << at << " in: " << text;
    if (well_formed) names.insert(name);
  }
  return names;
}

// Keys of the top-level object as written in the file, duplicates included.
std::vector<std::string> raw_keys(std::string_view json_text) {
  std::vector<std::string> keys;
  nlohmann::json::parser_callback_t collect = [&](int depth, nlohmann::json::parse_event_t event,
                                                  nlohmann::json& parsed) {
    if (depth == 1 && event == nlohmann::json::parse_event_t::key) keys.push_back(parsed.get<std::string>());
    return true;
  };
  auto parsed = nlohmann::json::parse(json_text, collect, /*allow_exceptions=*/false);
  EXPECT_FALSE(parsed.is_discarded()) << "not JSON";
  return keys;
}

std::set<std::string> keys_of(const MessageTable& table) {
  std::set<std::string> keys;
  for (const auto& entry : table) keys.insert(entry.first);
  return keys;
}

TEST(CatalogueData, FilesAreFlatObjectsOfTextsWithUniqueKeys) {
  const MessageCatalogue& catalogue = build_message_catalogue();
  for (auto [language, file, table] : {std::tuple{"en", embedded::libs_base_src_i18n_locales_en_json, &catalogue.en},
                                       std::tuple{"zh", embedded::libs_base_src_i18n_locales_zh_json, &catalogue.zh}}) {
    SCOPED_TRACE(language);
    auto parsed = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(parsed.is_object());
    for (const auto& [key, text] : parsed.items()) EXPECT_TRUE(text.is_string()) << key;
    std::vector<std::string> keys = raw_keys(file);
    std::set<std::string> unique(keys.begin(), keys.end());
    EXPECT_EQ(keys.size(), unique.size()) << "a key is written twice";
    EXPECT_EQ(table->size(), keys.size());
  }
}

TEST(CatalogueData, EmbeddedFilesEqualTheSources) {
  const char* source_dir = std::getenv("VELTRA_TEST_SOURCE_DIR");
  if (source_dir == nullptr) GTEST_SKIP() << "VELTRA_TEST_SOURCE_DIR is not set";
  for (auto [name, embedded] : {std::pair{"en.json", embedded::libs_base_src_i18n_locales_en_json},
                                std::pair{"zh.json", embedded::libs_base_src_i18n_locales_zh_json}}) {
    std::ifstream in(std::filesystem::path(source_dir) / "libs/base/src/i18n/locales" / name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_TRUE(bytes.str() == embedded) << name << " differs from its embedded copy";
  }
}

TEST(CatalogueData, BothLanguagesHaveTheSameKeysAndPlaceholders) {
  const MessageCatalogue& catalogue = build_message_catalogue();
  EXPECT_EQ(keys_of(catalogue.en), keys_of(catalogue.zh));
  for (const auto& [key, english] : catalogue.en) {
    auto chinese = catalogue.zh.find(key);
    if (chinese == catalogue.zh.end()) continue;
    EXPECT_EQ(placeholders(key, english), placeholders(key, chinese->second)) << key;
  }
}

TEST(CatalogueData, ChineseTextsDifferFromEnglishExceptTheListedOnes) {
  const MessageCatalogue& catalogue = build_message_catalogue();
  std::set<std::string> same;
  for (const auto& [key, english] : catalogue.en) {
    auto chinese = catalogue.zh.find(key);
    if (chinese != catalogue.zh.end() && chinese->second == english) same.insert(key);
  }
  EXPECT_EQ(same, kSameTextInBothLanguages);
}

TEST(CatalogueData, EveryKeyBelongsToAnAreaWithItsCount) {
  const MessageCatalogue& catalogue = build_message_catalogue();
  EXPECT_EQ(catalogue.en.size(), kFullCatalogueKeyCount);
  EXPECT_EQ(catalogue.zh.size(), kFullCatalogueKeyCount);
  std::map<std::string, std::size_t> counted;
  for (const auto& entry : catalogue.en) ++counted[area_of(entry.first)];
  EXPECT_EQ(counted, kKeysPerArea);
}

TEST(CatalogueData, MultiLineTextsKeepTheirLines) {
  std::string help_en = translate("rust.cli.help", "en");
  std::string help_zh = translate("rust.cli.help", "zh");
  EXPECT_TRUE(help_en.starts_with("Veltra CLI\n\nUsage:\n  veltra <command> [options]\n\nCommands:\n"));
  EXPECT_TRUE(help_en.ends_with("\n  veltra browser install|uninstall\n  --offset <n> --limit <n>"));
  EXPECT_THAT(help_en, testing::HasSubstr("\n    --transcription auto|local|remote --allow-paid"));
  EXPECT_TRUE(help_zh.starts_with("veltra 命令行工具\n\n用法：\n  veltra <命令> [参数]\n\n命令：\n"));
  EXPECT_EQ(std::count(help_en.begin(), help_en.end(), '\n'), std::count(help_zh.begin(), help_zh.end(), '\n'));

  EXPECT_EQ(translate_with_args("rust.transcript.log.vad_transcript_result", "en", {{"text", "one\ntwo"}}),
            "Merged VAD transcription result:\none\ntwo");
  // One line, however long.
  EXPECT_EQ(translate("rust.ai_correction.manuscript_prompt", "en").find('\n'), std::string::npos);
  EXPECT_EQ(translate("rust.ai_correction.manuscript_prompt", "zh").find('\n'), std::string::npos);
}

TEST(CatalogueData, TypographicCharactersAreKept) {
  EXPECT_EQ(translate("rust.menu.settings", "en"), "Settings\u2026");
  EXPECT_EQ(translate("rust.cli_install.export_skill", "en"), "Export AI skill package\u2026");
  EXPECT_EQ(translate("rust.workspace.error.default_directory_failed", "zh"),
            "无法创建总结空间\u201c默认\u201d目录");
}

TEST(CatalogueData, ExactlyThreeTextsSpanSeveralLines) {
  const MessageCatalogue& catalogue = build_message_catalogue();
  for (const auto* table : {&catalogue.en, &catalogue.zh}) {
    std::size_t multi_line = 0;
    for (const auto& entry : *table) multi_line += entry.second.find('\n') != std::string::npos;
    EXPECT_EQ(multi_line, kFullCatalogueMultiLineTexts);
  }
}

// Every test starts and ends with the process language at its start-up value.
class MessagesTest : public testing::Test {
 protected:
  void SetUp() override { set_process_locale("en"); }
  void TearDown() override { set_process_locale("en"); }
};

TEST_F(MessagesTest, NormalizeLocale) {
  struct Case {
    std::optional<std::string_view> tag;
    std::string_view expected;
  };
  const Case cases[] = {
      {"zh", "zh"},           {" zh ", "zh"},         {"ZH", "zh"},
      {"zh-TW", "zh"},        {" zh-CN ", "zh"},      {"Zh-Hant-TW", "zh"},
      {"zh-", "zh"},          {"ZH-tw", "zh"},        {"\t zh\n", "zh"},
      {"\u3000zh\u00a0", "zh"},  // ideographic space and no-break space are white space
      {"zh_CN", "en"},        {" en ", "en"},         {"en-GB", "en"},
      {"", "en"},             {"   ", "en"},          {"ja", "en"},
      {"zho", "en"},          {"chinese", "en"},      {"z", "en"},
      {"\u200bzh", "en"},  // zero-width space is not white space
      {"zh\xff", "en"},       {"\xffzh", "en"},       {std::nullopt, "en"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_locale(c.tag), c.expected) << (c.tag ? "'" + std::string(*c.tag) + "'" : "no tag");
  }
}

TEST_F(MessagesTest, LanguageChoiceAndFallbacks) {
  struct Case {
    std::string_view process;
    std::optional<std::string_view> language;
    std::string_view key;
    std::string_view expected;
  };
  const Case cases[] = {
      {"en", std::nullopt, "rust.cli.product_name", "Veltra"},
      {"zh", std::nullopt, "rust.cli.product_name", "维拉总结"},
      {"zh-CN", std::nullopt, "rust.cli.product_name", "维拉总结"},
      {"fr", std::nullopt, "rust.cli.product_name", "Veltra"},
      {"en", "zh", "rust.cli.product_name", "维拉总结"},  // an explicit language wins
      {"zh", "en", "rust.cli.product_name", "Veltra"},
      {"zh", "", "rust.cli.product_name", "Veltra"},  // given but empty: English
      {"en", " ZH-hans ", "rust.cli.product_name", "维拉总结"},
      {"en", "ja", "rust.cli.product_name", "Veltra"},
      {"en", "zh", "rust.cli.rollback", "无法保留或恢复原字幕：{{detail}}"},
      {"en", "zh", "rust.ai_correction.detail_33", "Failed to build HTTP client: {{arg0}}"},
      {"en", "en", "rust.no_such.key", "rust.no_such.key"},  // missing everywhere: the key itself
      {"en", "zh", "rust.no_such.key", "rust.no_such.key"},
      {"en", "zh", "RUST.CLI.PRODUCT_NAME", "RUST.CLI.PRODUCT_NAME"},  // keys are case-sensitive
      {"en", "zh", "", ""},
  };
  for (const Case& c : cases) {
    set_process_locale(c.process);
    EXPECT_EQ(translate(c.key, c.language), c.expected)
        << c.key << " process=" << c.process << " language=" << c.language.value_or("(none)");
  }
}

TEST_F(MessagesTest, MissingChineseTextFallsBackToEnglish) {
  MessageCatalogue catalogue;
  catalogue.en = {{"only.en", "English"}, {"both", "both in English"}};
  catalogue.zh = {{"both", "中英都有"}, {"only.zh", "只有中文"}};
  EXPECT_EQ(find_message(catalogue, "only.en", "zh"), "English");
  EXPECT_EQ(find_message(catalogue, "both", "zh"), "中英都有");
  EXPECT_EQ(find_message(catalogue, "both", "en"), "both in English");
  EXPECT_EQ(find_message(catalogue, "only.zh", "en"), "only.zh");  // English never falls back to Chinese
  EXPECT_EQ(find_message(catalogue, "absent", "zh"), "absent");
  EXPECT_EQ(find_message(catalogue, "both", "zh-TW"), "中英都有");
}

TEST_F(MessagesTest, PlaceholderFilling) {
  struct Case {
    std::string_view key;
    std::string_view language;
    std::vector<MessageArg> args;
    std::string_view expected;
  };
  const Case cases[] = {
      {"rust.ai_correction.detail_22", "en", {{"arg0", "500"}, {"arg1", "quota exceeded"}},
       "Omni audio correction failed: HTTP 500: quota exceeded"},
      {"rust.ai_correction.detail_33", "zh", {{"arg0", "tls"}}, "Failed to build HTTP client: tls"},
      {"rust.cli.progress", "en", {{"id", "42"}, {"progress", "downloading 10%"}}, "Task 42: downloading 10%"},
      {"rust.speaker.progress.extracting_segment", "en", {{"current", "3"}, {"total", "10"}},
       "Extracting speaker embedding for segment 3 / 10"},
      {"rust.ai_correction.result_range", "en", {{"detail", "17"}},
       "Correction result cannot uniquely match source text for subtitle ID: 17"},
      {"rust.transcript.error.transcription_model_missing", "zh", {{"model", "qwen3"}, {"filename", "q.gguf"}},
       "缺少转录模型 qwen3。请先执行下载命令：veltra model download /model/q.gguf"},
      {"rust.face_cluster.error.mixed_dimensions", "en", {{"expected", "512"}, {"index", "4"}, {"actual", "128"}},
       "Face embedding 4 has 128 dimensions; expected 512"},
      // A placeholder without an argument stays visible; an extra argument changes nothing.
      {"rust.remote_transcription.chunk_failed", "en", {{"index", "2"}, {"count", "9"}, {"start", "60"}},
       "Audio chunk 2/9 (starting at 60 seconds) failed: {{error}}"},
      {"rust.ai_correction.detail_45", "en", {{"arg0", "3"}, {"unused", "x"}}, "Correction chunk 3 failed: {{arg1}}"},
      {"rust.ai_correction.detail_45", "en", {}, "Correction chunk {{arg0}} failed: {{arg1}}"},
      // Names match exactly.
      {"rust.ai_correction.detail_45", "en", {{"ARG0", "3"}, {" arg1", "x"}}, "Correction chunk {{arg0}} failed: {{arg1}}"},
      // A value holding a placeholder is filled by a later argument of that name, not by an earlier one,
      // and a value holding its own placeholder is not filled again.
      {"rust.ai_correction.detail_45", "en", {{"arg0", "{{arg1}}"}, {"arg1", "X"}}, "Correction chunk X failed: X"},
      {"rust.ai_correction.detail_45", "en", {{"arg0", "3"}, {"arg1", "{{arg0}}"}}, "Correction chunk 3 failed: {{arg0}}"},
      {"rust.ai_correction.detail_45", "en", {{"arg0", "{{arg0}}"}}, "Correction chunk {{arg0}} failed: {{arg1}}"},
      {"rust.ai_correction.detail_45", "en", {{"arg0", ""}, {"arg1", ""}}, "Correction chunk  failed: "},
      // A missing key is returned and filled like any text: repeated placeholders are all filled,
      // one written with spaces inside its braces is not.
      {"no.such.key {{a}}{{a}} {{ a }} {{{a}}}", "en", {{"a", "1"}}, "no.such.key 11 {{ a }} {1}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(translate_with_args(c.key, c.language, c.args), c.expected) << c.key;
  }
}

TEST_F(MessagesTest, RunningTaskLanguageOverridesTheProcessLanguage) {
  struct Case {
    std::string_view process;
    nlohmann::json overrides;
    std::string_view expected;
  };
  const Case cases[] = {
      {"en", {{"ui.language.current", "zh-CN"}}, "zh"},
      {"zh", {{"ui.language.current", ""}}, "en"},
      {"zh", {{"ui.language.current", "ja"}}, "en"},
      {"zh", {{"ui.language.current", nullptr}}, "zh"},
      {"zh", {{"ui.language.current", 1}}, "zh"},
      {"zh", {{"ui.language.current", {"en"}}}, "zh"},
      {"zh", {{"other.key", "en"}}, "zh"},
      {"zh", nlohmann::json::array({"en"}), "zh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overrides.dump());
    set_process_locale(c.process);
    TaskConfigScope task(std::make_shared<const nlohmann::json>(c.overrides));
    EXPECT_EQ(current_locale(), c.expected);
    EXPECT_EQ(translate("rust.cli.product_name"), c.expected == "zh" ? "维拉总结" : "Veltra");
    // An explicit language still wins inside a task.
    EXPECT_EQ(translate("rust.cli.product_name", "en"), "Veltra");
  }
  set_process_locale("zh");
  EXPECT_EQ(current_locale(), "zh");  // the overrides ended with their scope
}

TEST_F(MessagesTest, ConcurrentTasksEachSeeTheirOwnLanguage) {
  set_process_locale("en");
  constexpr int kPerLanguage = 4;
  std::latch start(2 * kPerLanguage);
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 2 * kPerLanguage; ++i) {
    bool chinese = i % 2 == 0;
    threads.emplace_back([&, chinese] {
      TaskConfigScope task(std::make_shared<const nlohmann::json>(
          nlohmann::json{{"ui.language.current", chinese ? "zh" : "en"}}));
      start.arrive_and_wait();
      for (int n = 0; n < 200; ++n) {
        if (translate("rust.common.cancel") != (chinese ? translate("rust.common.cancel", "zh")
                                                        : translate("rust.common.cancel", "en"))) {
          ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(MessagesTest, ProcessLanguageChangesAreSeenWholeByOtherThreads) {
  const std::string english = translate("rust.cli.product_name", "en");
  const std::string chinese = translate("rust.cli.product_name", "zh");
  std::atomic<bool> done = false;
  std::atomic<int> other = 0;
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!done) {
        std::string text = translate("rust.cli.product_name");
        if (text != chinese && text != english) ++other;
      }
    });
  }
  for (int n = 0; n < 2000; ++n) set_process_locale(n % 2 == 0 ? " zh-CN " : "en-US");
  set_process_locale("zh");
  done = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(current_locale(), "zh");
}

TEST_F(MessagesTest, ManyThreadsShareOneCatalogue) {
  // Run alone (as ctest does), this is the process's first lookup: all threads race to build.
  constexpr int kThreads = 16;
  std::latch start(kThreads);
  std::vector<const MessageCatalogue*> built(kThreads);
  std::vector<std::string> texts(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      texts[i] = translate("rust.common.ok", i % 2 == 0 ? "zh" : "en");
      built[i] = &build_message_catalogue();
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(built[i], built[0]);
    EXPECT_EQ(texts[i], i % 2 == 0 ? "确定" : "OK");
  }
  EXPECT_EQ(built[0]->en.size(), built[0]->zh.size());
  EXPECT_GT(built[0]->en.size(), 0u);
}

}  // namespace
}  // namespace veltra::base
