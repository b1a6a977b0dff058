// Golden output of the writers: float forms, key orders, escaping and repair, write rules, and records
// that read back to what was written.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "veltra/test_support/json_test_records.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/json/json_writer.hpp"

namespace veltra::base {
namespace {

using namespace test_records;

TEST(JsonWriter, FloatForms) {
  const struct {
    double value;
    std::string_view text;
  } doubles[] = {
      {1500.0, "1500.0"},
      {1.0, "1.0"},
      {0.1, "0.1"},
      {123.456, "123.456"},
      {12345678.9, "12345678.9"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {18446744073709551616.0, "1.8446744073709552e19"},
      {0.00001, "0.00001"},
      {0.000123, "0.000123"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {-2.5, "-2.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : doubles) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_json_float(c.value), c.text);
    if (std::isfinite(c.value)) {
      // Shortest form, and it reads back to the same double.
      auto back = parse_json_value(c.text);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->get<double>(), c.value);
    }
  }
  const struct {
    float value;
    std::string_view text;
  } floats[] = {
      {0.1f, "0.1"}, {16777216.0f, "16777216.0"}, {1e-7f, "1e-7"}, {3.4028235e38f, "3.4028235e38"}, {-0.5f, "-0.5"},
  };
  for (const auto& c : floats) EXPECT_EQ(format_json_float(c.value), c.text);
}

TEST(JsonWriter, GenericValuesHaveKeysInAscendingByteOrder) {
  nlohmann::json value;
  value["zeta"] = 1;
  value["\xC3\xA9t\xC3\xA9"] = true;  // "été": bytes above ASCII sort last
  value["Alpha"] = nullptr;
  value["alpha"] = nlohmann::json::array({1.5, -3, 18446744073709551615ull, "x"});
  value["b"] = {{"y", 2}, {"x", {{"d", 0.0}, {"c", 1e16}}}};
  EXPECT_EQ(write_json_value(value),
            R"({"Alpha":null,"alpha":[1.5,-3,18446744073709551615,"x"],"b":{"x":{"c":1e16,"d":0.0},"y":2},"zeta":1,)"
            "\"\xC3\xA9t\xC3\xA9\":true}");
  EXPECT_EQ(write_json_value(nlohmann::json::object()), "{}");
  EXPECT_EQ(write_json_value(nlohmann::json::array({nlohmann::json::array(), nlohmann::json::object()})), "[[],{}]");
  EXPECT_EQ(write_json_value(std::nan("")), "null");
}

TEST(JsonWriter, DeepGenericValuesAreWrittenWithoutRecursion) {
  nlohmann::json deep = 1;
  for (int i = 0; i < 100000; ++i) deep = nlohmann::json::array({std::move(deep)});
  const std::string text = write_json_value(deep);
  EXPECT_EQ(text.size(), 200001u);
  EXPECT_EQ(text.substr(99998, 5), "[[1]]");
}

TEST(JsonWriter, StringsAreEscapedAndRepaired) {
  const struct {
    std::string_view input;
    std::string_view output;
  } cases[] = {
      {"plain", R"("plain")"},
      {"\"\\/\b\f\n\r\t", R"("\"\\/\b\f\n\r\t")"},
      {std::string_view("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"\xC3\xA9 \xF0\x9F\x98\x80 \xE4\xB8\xAD", "\"\xC3\xA9 \xF0\x9F\x98\x80 \xE4\xB8\xAD\""},
      // Ill-formed sequences: one replacement character per maximal ill-formed part.
      {"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},
      {"\xE2\x82x", "\"\xEF\xBF\xBDx\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xF0\x9F\x98", "\"\xEF\xBF\xBD\""},
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_string(out, c.input);
    EXPECT_EQ(out, c.output);
    // What the writer produces always reads back.
    EXPECT_TRUE(parse_json_value(out)) << out;
  }
}

struct Written {
  std::string title;
  std::optional<std::string> note;     // written as null when absent
  std::optional<std::string> summary;  // left out when absent
  std::vector<std::int32_t> spans;     // left out when empty
  std::optional<double> score;
};
constexpr auto describe_type(std::type_identity<Written>) {
  return record<Written>("Written").fields(
      required_field("title", &Written::title), optional_field("note", &Written::note),
      optional_field("summary", &Written::summary).write(WriteRule::omit_if_absent),
      defaulted_field("spans", &Written::spans).write(WriteRule::omit_if_empty), optional_field("score", &Written::score));
}

TEST(JsonWriter, RecordsInDeclarationOrderWithWriteRules) {
  Written bare;
  bare.title = "t";
  EXPECT_EQ(write_json(bare), R"({"title":"t","note":null,"score":null})");
  EXPECT_EQ(write_json(Written{.title = "t", .note = "n", .summary = "s", .spans = {1, -2}, .score = 1500.0}),
            R"({"title":"t","note":"n","summary":"s","spans":[1,-2],"score":1500.0})");
  EXPECT_EQ(write_json(Pair{.name = "z", .count = 4294967295u}), R"({"name":"z","count":4294967295})");
  EXPECT_EQ(write_json(ExportRequest{.mode = ExportMode::audio, .counts = {{"b", 2}, {"a", 1}}, .extra = {ExportMode::video}}),
            R"({"mode":"audio","counts":{"a":1,"b":2},"extra":["video"]})");
  // The writer's key stays the primary one when an alias was read.
  auto word = read_record_from_text<WordTimestamp>(R"({"text":"w","start":1,"end":2.5,"probability":0.1})");
  ASSERT_TRUE(word);
  EXPECT_EQ(write_json(*word), R"({"word":"w","start":1.0,"end":2.5,"confidence":0.1})");
}

TEST(JsonWriter, UnionsWriteTheirTag) {
  EXPECT_EQ(write_json(WorkerEvent{ProgressEvent{42}}), R"({"type":"progress","value":42})");
  EXPECT_EQ(write_json(WorkerEvent{ResultEvent{.ok = true, .transcript = nlohmann::json{{"b", 1}, {"a", 2}}, .error = {}}}),
            R"({"type":"result","ok":true,"transcript":{"a":2,"b":1},"error":null})");
  EXPECT_EQ(write_json(AnalyticsEvent{}), R"({"event":"app_opened"})");
  EXPECT_EQ(write_json(AnalyticsEvent{ExportDone{"srt"}}), R"({"event":"export_done","properties":{"format":"srt"}})");
}

template <class T>
void expect_round_trip(std::string_view text) {
  SCOPED_TRACE(std::string(text));
  auto first = read_record_from_text<T>(text);
  ASSERT_TRUE(first) << first.error().text();
  const std::string written = write_json(*first);
  EXPECT_EQ(written, text);
  auto from_value = read_record_from_value<T>(*parse_json_value(written));
  ASSERT_TRUE(from_value);
  EXPECT_EQ(write_json(*from_value), text);
}

TEST(JsonWriter, RecordsReadBackToWhatWasWritten) {
  expect_round_trip<TreeNode>(R"({"name":"root","children":[{"name":"a","children":[]},{"name":"b","children":[{"name":"c","children":[]}]}]})");
  expect_round_trip<WorkerEvent>(R"({"type":"log","level":"info","message":"line \"1\"\n"})");
  expect_round_trip<AppPreferences>(R"({"theme":"dark","quick_pane_shortcut":null,"language":"zh-CN"})");
  expect_round_trip<Numbers>(
      R"({"u8":255,"u16":65535,"u32":4294967295,"u64":18446744073709551615,"size":0,"i32":-2147483648,)"
      R"("i64":-9223372036854775808,"f32":0.1,"f64":1e-7})");
}

}  // namespace
}  // namespace veltra::base
