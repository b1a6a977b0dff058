// The reading rules with their exact error texts, for JSON text and for parsed values.
#include <cmath>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "veltra/test_support/json_test_records.hpp"
#include "veltra/test_support/record_read_outcomes.hpp"
#include "veltra/base/json/json_reader.hpp"

namespace veltra::base {
namespace {

using namespace record_testing;
using namespace test_records;

struct Case {
  std::string_view input;
  std::string_view text;   // outcome of text input
  std::string_view value;  // outcome of value input; empty: the text outcome without its position
};

template <class T>
void check_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    EXPECT_EQ(text_outcome<T>(c.input), c.text);
    if (!c.value.empty()) {
      EXPECT_EQ(value_outcome<T>(c.input), c.value);
    }
  }
}

TEST(JsonReadingRules, FieldPresenceAndKeys) {
  check_cases<Pair>({
      {R"({"name":"a","count":1})", ok, ok},
      {R"({"name":"a"})", "missing field `count` at line 1 column 12", "missing field `count`"},
      {R"({})", "missing field `name` at line 1 column 2", "missing field `name`"},
      // A repeated known key is refused in text even with equal values; a parsed value kept the last one.
      {R"({"name":"a","name":"a","count":1})", "duplicate field `name` at line 1 column 18", ok},
      {R"({"name":"a","name" : "b","count":1})", "duplicate field `name` at line 1 column 19", ok},
      // Unknown keys are skipped, may repeat, and their values are only checked for form.
      {R"({"x":1,"name":"a","x":[1,{"y":null}],"count":2})", ok, ok},
      {R"({"x":[1,}],"name":"a","count":1})", "expected value at line 1 column 9", ""},
      // Keys match exactly: another letter case is an unknown key; escapes are decoded first.
      {R"({"Name":"a","count":1})", "missing field `name` at line 1 column 22", "missing field `name`"},
      {R"({"n\u0061me":"a","count":1})", ok, ok},
      {"{\n  \"name\": \"a\"\n}", "missing field `count` at line 3 column 1", "missing field `count`"},
  });
  check_cases<Only>({{R"({"x":1})", "missing field `key` at line 1 column 7", "missing field `key`"}});
}

TEST(JsonReadingRules, RejectedUnknownKeys) {
  check_cases<Closed>({
      {R"({"wrong":"a","correct":"b"})", ok, ok},
      {R"({"wrong":"a","extra":1})", "unknown field `extra`, expected `wrong` or `correct` at line 1 column 20",
       "unknown field `extra`, expected `wrong` or `correct`"},
      // The unknown key is met before the missing one is noticed.
      {R"({"extra":1})", "unknown field `extra`, expected `wrong` or `correct` at line 1 column 8", ""},
      // Value input visits keys in ascending byte order: "aaa" comes before "correct".
      {R"({"correct":"b","wrong":"a","aaa":1})",
       "unknown field `aaa`, expected `wrong` or `correct` at line 1 column 32",
       "unknown field `aaa`, expected `wrong` or `correct`"},
  });
  check_cases<Phrase>({
      {R"({"wrong":"a","correct":"b","Start_ms":1})",
       "unknown field `Start_ms`, expected one of `wrong`, `correct`, `original_text`, `start_ms`, `end_ms` at line 1 "
       "column 37",
       ""},
  });
  check_cases<Empty>({
      {R"({})", ok, ok},
      {R"({"a":1})", "unknown field `a`, there are no fields at line 1 column 4", "unknown field `a`, there are no fields"},
  });
}

TEST(JsonReadingRules, Aliases) {
  check_cases<WordTimestamp>({
      {R"({"text":"hi","start":0,"end":1.5,"probability":0.5})", ok, ok},
      {R"({"word":"a","text":"b","start":0,"end":1})", "duplicate field `word` at line 1 column 18",
       "duplicate field `word`"},
      {R"({"confidence":1,"probability":1,"word":"a","start":0,"end":1})",
       "duplicate field `confidence` at line 1 column 29", "duplicate field `confidence`"},
  });
  auto word = read_record_from_text<WordTimestamp>(R"({"text":"hi","start":0,"end":1.5,"probability":0.25})");
  ASSERT_TRUE(word);
  EXPECT_EQ(word->word, "hi");
  EXPECT_EQ(word->end, 1.5);
  EXPECT_EQ(word->confidence, 0.25f);
}

TEST(JsonReadingRules, WrongTypes) {
  check_cases<Pair>({
      {R"({"name":5,"count":1})", "invalid type: integer `5`, expected a string at line 1 column 9",
       "invalid type: integer `5`, expected a string"},
      {R"({"name":"a","count":"7"})", R"(invalid type: string "7", expected u32 at line 1 column 23)",
       R"(invalid type: string "7", expected u32)"},
      {R"({"name":null,"count":1})", "invalid type: null, expected a string at line 1 column 12",
       "invalid type: null, expected a string"},
      {R"({"name":true,"count":1})", "invalid type: boolean `true`, expected a string at line 1 column 12", ""},
      {R"({"name":[1],"count":1})", "invalid type: sequence, expected a string at line 1 column 8",
       "invalid type: sequence, expected a string"},
      {R"({"name":{},"count":1})", "invalid type: map, expected a string at line 1 column 8",
       "invalid type: map, expected a string"},
      {R"("dark")", R"(invalid type: string "dark", expected struct Pair at line 1 column 6)",
       R"(invalid type: string "dark", expected struct Pair)"},
      {R"("a\"b\n")", R"(invalid type: string "a\"b\n", expected struct Pair at line 1 column 8)", ""},
      {R"(1.5)", "invalid type: floating point `1.5`, expected struct Pair at line 1 column 3", ""},
      {R"(null)", "invalid type: null, expected struct Pair at line 1 column 4", "invalid type: null, expected struct Pair"},
  });
  check_cases<Defaults>({
      // Null never selects a default.
      {R"({"name":"a","enabled":null})", "invalid type: null, expected a boolean at line 1 column 26",
       "invalid type: null, expected a boolean"},
      {R"({"name":"a","hotwords":null})", "invalid type: null, expected a sequence at line 1 column 27",
       "invalid type: null, expected a sequence"},
      {R"({"name":"a","hotwords":["x",1]})", "invalid type: integer `1`, expected a string at line 1 column 29",
       "invalid type: integer `1`, expected a string"},
      {R"({"name":"a","enabled":"true"})", R"(invalid type: string "true", expected a boolean at line 1 column 28)", ""},
  });
}

TEST(JsonReadingRules, StrictIntegers) {
  check_cases<Numbers>({
      {R"({"u32":4294967295,"i32":-2147483648,"u8":255,"u16":65535})", ok, ok},
      {R"({"u32":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 10",
       "invalid type: floating point `1.0`, expected u32"},
      {R"({"u32":1e3})", "invalid type: floating point `1000.0`, expected u32 at line 1 column 10", ""},
      {R"({"u32":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 9",
       "invalid value: integer `-1`, expected u32"},
      {R"({"u32":-0})", "invalid type: floating point `-0.0`, expected u32 at line 1 column 9",
       "invalid type: floating point `-0.0`, expected u32"},
      {R"({"u32":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 17",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"u8":256})", "invalid value: integer `256`, expected u8 at line 1 column 9", ""},
      {R"({"i32":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 17", ""},
      {R"({"i32":-2147483649})", "invalid value: integer `-2147483649`, expected i32 at line 1 column 18", ""},
      {R"({"u64":18446744073709551615})", ok, ok},
      {R"({"u64":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 27",
       "invalid type: floating point `1.8446744073709552e19`, expected u64"},
      {R"({"i64":-9223372036854775808})", ok, ok},
      {R"({"i64":-9223372036854775809})",
       "invalid type: floating point `-9.223372036854776e18`, expected i64 at line 1 column 27", ""},
      {R"({"size":-3})", "invalid value: integer `-3`, expected usize at line 1 column 10",
       "invalid value: integer `-3`, expected usize"},
      {R"({"size":"3"})", R"(invalid type: string "3", expected usize at line 1 column 11)", ""},
      // Floats take integers; a float field names its own type.
      {R"({"f64":3,"f32":-7})", ok, ok},
      {R"({"f64":"3"})", R"(invalid type: string "3", expected f64 at line 1 column 10)", ""},
      {R"({"f64":1e400})", "number out of range at line 1 column 12", "<unparsable: number out of range at line 1 column 12>"},
      {R"({"f64":01})", "invalid number at line 1 column 9", ""},
      {R"({"f64":1.})", "invalid number at line 1 column 10", ""},
      {R"({"f64":-})", "invalid number at line 1 column 9", ""},
  });
  auto numbers = read_record_from_text<Numbers>(R"({"f32":3.4028235677973366e38,"f64":1e-400,"u64":7})");
  ASSERT_TRUE(numbers);
  EXPECT_TRUE(std::isinf(*numbers->f32));  // beyond the float range after rounding
  EXPECT_EQ(*numbers->f64, 0.0);           // too small rounds to zero
  EXPECT_EQ(*numbers->u64, 7u);
}

TEST(JsonReadingRules, ArrayForm) {
  check_cases<Pair>({
      {R"(["a",1])", ok, ok},
      {R"(["a"])", "invalid length 1, expected struct Pair with 2 elements at line 1 column 5",
       "invalid length 1, expected struct Pair with 2 elements"},
      {R"([])", "invalid length 0, expected struct Pair with 2 elements at line 1 column 2", ""},
      {R"(["a",1,2])", "trailing characters at line 1 column 8", "invalid length 3, expected fewer elements in array"},
      {R"(["a",1,])", "trailing comma at line 1 column 8", "<unparsable: trailing comma at line 1 column 8>"},
      {R"(["a",])", "trailing comma at line 1 column 6", ""},
      {R"(["a" 1])", "expected `,` or `]` at line 1 column 6", ""},
      {R"(["a")", "EOF while parsing a list at line 1 column 4", ""},
  });
  check_cases<Only>({{R"(["k"])", ok, ok}, {R"([])", "invalid length 0, expected struct Only with 1 element at line 1 column 2", ""}});
  // Optional fields still need their element; null stands for absent.
  check_cases<AppPreferences>({
      {R"(["dark", null, "en"])", ok, ok},
      {R"(["dark"])", "invalid length 1, expected struct AppPreferences with 3 elements at line 1 column 8",
       "invalid length 1, expected struct AppPreferences with 3 elements"},
      {R"(["dark", null, "en", 1])", "trailing characters at line 1 column 22",
       "invalid length 4, expected fewer elements in array"},
  });
  // A short array fills defaulted fields with the shared rules and refuses with the strict ones.
  check_cases<Defaults>({{R"(["x"])", ok, ok}, {R"(["x",false,3])", ok, ok}, {R"([])", "invalid length 0, expected struct Defaults with 4 elements at line 1 column 2", ""}});
  check_cases<StrictDefaults>({
      {R"(["x"])", "invalid length 1, expected struct StrictDefaults with 4 elements at line 1 column 5",
       "invalid length 1, expected struct StrictDefaults with 4 elements"},
      {R"(["x",false,null,[]])", ok, ok},
  });
  auto filled = read_record_from_text<Defaults>(R"(["x"])");
  ASSERT_TRUE(filled);
  EXPECT_TRUE(filled->enabled);
  EXPECT_FALSE(filled->limit);
  EXPECT_EQ(filled->hotwords, std::vector<std::string>{"default"});
}

TEST(JsonReadingRules, DefaultsApplyToAbsentKeysOnly) {
  auto absent = read_record_from_text<Defaults>(R"({"name":"a"})");
  ASSERT_TRUE(absent);
  EXPECT_TRUE(absent->enabled);
  EXPECT_EQ(absent->hotwords, std::vector<std::string>{"default"});
  auto given = read_record_from_value<Defaults>(nlohmann::json{{"name", "a"}, {"hotwords", {"x"}}, {"limit", nullptr}});
  ASSERT_TRUE(given);
  EXPECT_EQ(given->hotwords, std::vector<std::string>{"x"});  // replaced, not appended to the default
  EXPECT_FALSE(given->limit);
}

TEST(JsonReadingRules, SyntaxErrors) {
  check_cases<Pair>({
      {"", "EOF while parsing a value at line 1 column 0", ""},
      {"  \n ", "EOF while parsing a value at line 2 column 1", ""},
      {R"({"name":)", "EOF while parsing a value at line 1 column 8", ""},
      {R"({"name":"a")", "EOF while parsing an object at line 1 column 11", ""},
      {R"({"name":"a)", "EOF while parsing a string at line 1 column 10", ""},
      {R"({"name" "a"})", "expected `:` at line 1 column 9", ""},
      {R"({"name":"a" "count":1})", "expected `,` or `}` at line 1 column 13", ""},
      {R"({name:1})", "key must be a string at line 1 column 2", ""},
      {R"({"name":"a",})", "trailing comma at line 1 column 13", ""},
      {R"({"name":tru})", "expected ident at line 1 column 12", ""},
      {R"({"name":nul)", "EOF while parsing a value at line 1 column 11", ""},
      {R"({"name":?})", "expected value at line 1 column 9", ""},
      {R"({"name":"\q"})", "invalid escape at line 1 column 11", ""},
      {R"({"name":"\u12G4"})", "invalid escape at line 1 column 15", ""},
      {R"({"name":"\ud800x"})", "unexpected end of hex escape at line 1 column 16", ""},
      {R"({"name":"\ud800\n"})", "unexpected end of hex escape at line 1 column 17", ""},
      {R"({"name":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 15", ""},
      {R"({"name":"\ud800\u0041"})", "lone leading surrogate in hex escape at line 1 column 21", ""},
      {"{\"name\":\"a\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11", ""},
      {"{\"name\":\"\xff\",\"count\":1}", "invalid unicode code point at line 1 column 11", ""},
      {"{\"name\":\"\xed\xa0\x80\",\"count\":1}", "invalid unicode code point at line 1 column 13", ""},
      {R"({"name":"a","count":1} x)", "trailing characters at line 1 column 24", ""},
      {R"({"name":"a","count":1}{})", "trailing characters at line 1 column 23", ""},
      {"{\"name\":\"a\",\"count\":1} \r\n\t ", ok, ok},
  });
  // Escapes decode, surrogate pairs join, and text stays UTF-8.
  auto decoded = read_record_from_text<Pair>(R"({"name":"\ud83d\ude00 \u00e9\t\"\\\/","count":1})");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->name, "\xF0\x9F\x98\x80 \xC3\xA9\t\"\\/");
  // Skipped strings are only checked for form: an unpaired surrogate escape passes there.
  EXPECT_EQ(text_outcome<Pair>(R"({"x":"\udc00","name":"a","count":1})"), ok);
}

TEST(JsonReadingRules, EmptyInputColumnFollowsTheRecordsRules) {
  EXPECT_EQ(text_outcome<Pair>(""), "EOF while parsing a value at line 1 column 0");
  EXPECT_EQ(text_outcome<AppPreferences>(""), "EOF while parsing a value at line 1 column 1");
  EXPECT_EQ(text_outcome<AppPreferences>("{\"theme\":\"a\",\n"), "EOF while parsing a value at line 2 column 1");
}

std::string nested_arrays(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

TEST(JsonReadingRules, NestingLimit) {
  // The record's own object is the first level.
  EXPECT_EQ(text_outcome<Deep>(R"({"v":)" + nested_arrays(126) + "}"), ok);
  EXPECT_EQ(text_outcome<Deep>(R"({"v":)" + nested_arrays(127) + "}"), "recursion limit exceeded at line 1 column 132");
  // Skipped values do not count with the shared rules, and do with the strict ones.
  const std::string unknown_deep = R"({"x":)" + nested_arrays(200) + R"(,"v":1})";
  EXPECT_EQ(text_outcome<Deep>(unknown_deep), ok);
  EXPECT_EQ(text_outcome<StrictDeep>(unknown_deep), "recursion limit exceeded at line 1 column 132");
  // Far deeper skipped input neither recurses nor fails.
  EXPECT_EQ(text_outcome<Deep>(R"({"x":)" + nested_arrays(100000) + R"(,"v":1})"), ok);
  EXPECT_EQ(text_outcome<Deep>(R"({"x":)" + std::string(100000, '[') + "}"),
            "expected value at line 1 column 100006");

  // Objects 127 levels deep are accepted, 128 fail at the 128th opening brace.
  std::string objects = R"({"v":)";
  for (int i = 0; i < 126; ++i) objects += R"({"a":)";
  objects += "1" + std::string(127, '}');
  EXPECT_EQ(text_outcome<StrictDeep>(objects), ok);
  std::string deeper = R"({"v":)";
  for (int i = 0; i < 127; ++i) deeper += R"({"a":)";
  deeper += "1" + std::string(128, '}');
  EXPECT_EQ(text_outcome<StrictDeep>(deeper), "recursion limit exceeded at line 1 column 636");

  // A record that contains itself: levels add up through the children lists.
  std::string tree;
  for (int i = 0; i < 64; ++i) tree += R"({"name":"n","children":[)";
  for (int i = 0; i < 64; ++i) tree += "]}";
  EXPECT_EQ(text_outcome<TreeNode>(tree), "recursion limit exceeded at line 1 column 1536");
  tree.clear();
  for (int i = 0; i < 63; ++i) tree += R"({"name":"n","children":[)";
  for (int i = 0; i < 63; ++i) tree += "]}";
  EXPECT_EQ(text_outcome<TreeNode>(tree), ok);

  // The value parser applies the same limit.
  EXPECT_TRUE(parse_json_value(nested_arrays(127)));
  EXPECT_EQ(parse_json_value(nested_arrays(128)).error().text(), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonReadingRules, ValueInputDepthIsBoundedForTypedReading) {
  // Values built in the process may nest without bound; a JSON value field keeps them as they are,
  // typed reading stops at the limit instead of exhausting the stack.
  nlohmann::json deep = 1;
  for (int i = 0; i < 1000; ++i) deep = nlohmann::json::array({std::move(deep)});
  EXPECT_TRUE(read_record_from_value<Deep>(nlohmann::json{{"v", deep}}));
  nlohmann::json tree = {{"name", "leaf"}};
  for (int i = 0; i < 200; ++i) tree = {{"name", "n"}, {"children", nlohmann::json::array({std::move(tree)})}};
  EXPECT_EQ(read_record_from_value<TreeNode>(tree).error().text(), "recursion limit exceeded");
}

TEST(JsonReadingRules, EnumerationsOfTexts) {
  check_cases<ExportRequest>({
      {R"({"mode":"audio"})", ok, ok},
      {R"({"mode":{"audio":null}})", ok, ok},
      {R"({"mode":"Audio"})", "unknown variant `Audio`, expected `video` or `audio` at line 1 column 15",
       "unknown variant `Audio`, expected `video` or `audio`"},
      {R"({"mode":5})", "expected value at line 1 column 9", "invalid type: integer `5`, expected string or map"},
      {R"({"mode":{"audio":null,"video":null}})", "expected value at line 1 column 21",
       "invalid value: map, expected map with a single key"},
      {R"({"mode":{}})", "expected value at line 1 column 10", "invalid value: map, expected map with a single key"},
      {R"({"mode":"video","counts":{"a":1,"a":2},"extra":["audio"]})", ok, ok},
      {R"({"mode":"video","counts":{"a":"x"}})", R"(invalid type: string "x", expected i32 at line 1 column 33)", ""},
      {R"({"mode":"video","counts":[]})", "invalid type: sequence, expected a map at line 1 column 25", ""},
  });
  auto request = read_record_from_text<ExportRequest>(R"({"mode":"audio","counts":{"a":1,"a":2}})");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->mode, ExportMode::audio);
  EXPECT_EQ(request->counts.at("a"), 2);  // a repeated map key replaces the earlier value
}

TEST(JsonReadingRules, TaggedUnions) {
  check_cases<WorkerEvent>({
      {R"({"type":"progress","value":3})", ok, ok},
      {R"({"value":3,"type":"progress"})", ok, ok},
      {R"({"level":"info","message":"m","type":"log"})", ok, ok},
      {R"({"type":"result","ok":true})", ok, ok},
      {R"({"value":3})", "missing field `type` at line 1 column 11", "missing field `type`"},
      {R"({"type":"done"})", "unknown variant `done`, expected one of `progress`, `log`, `result` at line 1 column 15",
       "unknown variant `done`, expected one of `progress`, `log`, `result`"},
      {R"({"type":"progress"})", "missing field `value` at line 1 column 19", "missing field `value`"},
      {R"({"type":"progress","value":1,"value":2})", "duplicate field `value` at line 1 column 36", ""},
      {R"({"type":"log","type":"log"})", "duplicate field `type` at line 1 column 20", ""},
      {R"({"type":"log","level":"i","message":"m","x":1})",
       "unknown field `x`, expected `level` or `message` at line 1 column 43",
       "unknown field `x`, expected `level` or `message`"},
      {R"({"type":7})", "invalid type: integer `7`, expected variant identifier at line 1 column 9",
       "invalid type: integer `7`, expected variant identifier"},
      {R"(["progress",1])", "invalid type: sequence, expected internally tagged enum CrispAsrWorkerEvent at line 1 column 0",
       "invalid type: sequence, expected internally tagged enum CrispAsrWorkerEvent"},
  });
  auto event = read_record_from_text<WorkerEvent>(R"({"ok":true,"type":"result","error":"boom"})");
  ASSERT_TRUE(event);
  ASSERT_EQ(event->event.index(), 2u);
  EXPECT_EQ(std::get<ResultEvent>(event->event).error, "boom");

  check_cases<AnalyticsEvent>({
      {R"({"event":"app_opened"})", ok, ok},
      {R"({"properties":{"format":"srt"},"event":"export_done"})", ok, ok},
      {R"({"event":"export_done"})", "missing field `properties` at line 1 column 23", "missing field `properties`"},
      {R"({"event":"export_done","properties":{}})", "missing field `format` at line 1 column 38",
       "missing field `format`"},
      {R"({"event":"app_opened","properties":{"a":1}})", "invalid type: map, expected unit at line 1 column 35",
       "invalid type: map, expected unit"},
  });
  auto analytics = read_record_from_text<AnalyticsEvent>(R"({"event":"export_done","properties":{"format":"srt"}})");
  ASSERT_TRUE(analytics);
  EXPECT_EQ(std::get<ExportDone>(analytics->event).format, "srt");
}

TEST(JsonReadingRules, StreamInputReadsToTheEnd) {
  std::istringstream in("{\"theme\":\"dark\"}\n");
  auto preferences = read_record_from_stream<AppPreferences>(in);
  ASSERT_TRUE(preferences);
  EXPECT_EQ(preferences->theme, "dark");
  std::istringstream trailing("{\"theme\":\"dark\"} x");
  EXPECT_EQ(read_record_from_stream<AppPreferences>(trailing).error().text(), "trailing characters at line 1 column 18");
}

TEST(JsonReadingRules, ValueParserNumberKindsAndRepeatedKeys) {
  auto value = parse_json_value(R"({"a":1,"b":-1,"c":-0,"d":1.5,"e":18446744073709551616,"a":2})");
  ASSERT_TRUE(value);
  EXPECT_TRUE((*value)["b"].is_number_integer());
  EXPECT_TRUE((*value)["c"].is_number_float());
  EXPECT_TRUE(std::signbit((*value)["c"].get<double>()));
  EXPECT_TRUE((*value)["e"].is_number_float());
  EXPECT_EQ((*value)["a"], 2);
  EXPECT_EQ(parse_json_value("[1] 2").error().text(), "trailing characters at line 1 column 5");
  EXPECT_EQ(to_error(parse_json_value("").error()).message, "EOF while parsing a value at line 1 column 0");
}

}  // namespace
}  // namespace veltra::base
