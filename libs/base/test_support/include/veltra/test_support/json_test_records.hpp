// Small records that exercise the JSON engine in the tests: each stands for a kind of record the
// system declares (settings, replies that refuse unknown keys, records with aliases, trees, unions).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "veltra/base/json/record.hpp"

namespace veltra::base::test_records {

// Two required fields, shared rules.
struct Pair {
  std::string name;
  std::uint32_t count = 0;
  bool operator==(const Pair&) const = default;
};
constexpr auto describe_type(std::type_identity<Pair>) {
  return record<Pair>("Pair").fields(required_field("name", &Pair::name), required_field("count", &Pair::count));
}

// One required key.
struct Only {
  std::string key;
};
constexpr auto describe_type(std::type_identity<Only>) {
  return record<Only>("Only").fields(required_field("key", &Only::key));
}

// A record read with the strict rules: complete arrays, every level counted, columns from 1.
struct AppPreferences {
  std::string theme;
  std::optional<std::string> quick_pane_shortcut;
  std::optional<std::string> language;
  bool operator==(const AppPreferences&) const = default;
};
constexpr auto describe_type(std::type_identity<AppPreferences>) {
  return record<AppPreferences>("AppPreferences")
      .fields(required_field("theme", &AppPreferences::theme),
              optional_field("quick_pane_shortcut", &AppPreferences::quick_pane_shortcut),
              optional_field("language", &AppPreferences::language))
      .read_rules(strict_read_rules)
      .doc(" Application preferences that persist to disk.");
}

// A reply record that refuses unknown keys.
struct Phrase {
  std::string wrong;
  std::string correct;
  std::optional<std::string> original_text;
  std::optional<std::int32_t> start_ms;
  std::optional<std::int32_t> end_ms;
};
constexpr auto describe_type(std::type_identity<Phrase>) {
  return record<Phrase>("Phrase")
      .fields(required_field("wrong", &Phrase::wrong), required_field("correct", &Phrase::correct),
              optional_field("original_text", &Phrase::original_text), optional_field("start_ms", &Phrase::start_ms),
              optional_field("end_ms", &Phrase::end_ms))
      .reject_unknown_keys();
}

struct Closed {
  std::string wrong;
  std::string correct;
};
constexpr auto describe_type(std::type_identity<Closed>) {
  return record<Closed>("Closed")
      .fields(required_field("wrong", &Closed::wrong), required_field("correct", &Closed::correct))
      .reject_unknown_keys();
}

struct Empty {};
constexpr auto describe_type(std::type_identity<Empty>) { return record<Empty>("Empty").fields().reject_unknown_keys(); }

// Aliases on two fields.
struct WordTimestamp {
  std::string word;
  double start = 0;
  double end = 0;
  std::optional<float> confidence;
};
constexpr auto describe_type(std::type_identity<WordTimestamp>) {
  return record<WordTimestamp>("WordTimestamp")
      .fields(required_field("word", &WordTimestamp::word).alias("text"), required_field("start", &WordTimestamp::start),
              required_field("end", &WordTimestamp::end),
              optional_field("confidence", &WordTimestamp::confidence).alias("probability"))
      .read_rules(strict_read_rules);
}

// Defaulted fields; `limit` is defaulted with an absent default.
struct Defaults {
  std::string name;
  bool enabled = true;
  std::optional<std::int32_t> limit;
  std::vector<std::string> hotwords{"default"};
};
constexpr auto describe_type(std::type_identity<Defaults>) {
  return record<Defaults>("Defaults")
      .fields(required_field("name", &Defaults::name), defaulted_field("enabled", &Defaults::enabled),
              defaulted_field("limit", &Defaults::limit), defaulted_field("hotwords", &Defaults::hotwords));
}

// The same fields with the strict rules.
struct StrictDefaults {
  std::string name;
  bool enabled = true;
  std::optional<std::int32_t> limit;
  std::vector<std::string> hotwords{"default"};
};
constexpr auto describe_type(std::type_identity<StrictDefaults>) {
  return record<StrictDefaults>("StrictDefaults")
      .fields(required_field("name", &StrictDefaults::name), defaulted_field("enabled", &StrictDefaults::enabled),
              defaulted_field("limit", &StrictDefaults::limit), defaulted_field("hotwords", &StrictDefaults::hotwords))
      .read_rules(strict_read_rules);
}

// One field of every number type, all optional, so that a case sets just one.
struct Numbers {
  std::optional<std::uint8_t> u8;
  std::optional<std::uint16_t> u16;
  std::optional<std::uint32_t> u32;
  std::optional<std::uint64_t> u64;
  std::optional<std::size_t> size;
  std::optional<std::int32_t> i32;
  std::optional<std::int64_t> i64;
  std::optional<float> f32;
  std::optional<double> f64;
};
constexpr auto describe_type(std::type_identity<Numbers>) {
  return record<Numbers>("Numbers")
      .fields(optional_field("u8", &Numbers::u8), optional_field("u16", &Numbers::u16),
              optional_field("u32", &Numbers::u32), optional_field("u64", &Numbers::u64),
              optional_field("size", &Numbers::size).usize(), optional_field("i32", &Numbers::i32),
              optional_field("i64", &Numbers::i64), optional_field("f32", &Numbers::f32),
              optional_field("f64", &Numbers::f64));
}

// A JSON value field, for nesting; and the same with the strict rules.
struct Deep {
  nlohmann::json value;
};
constexpr auto describe_type(std::type_identity<Deep>) {
  return record<Deep>("Deep").fields(required_field("v", &Deep::value));
}
struct StrictDeep {
  nlohmann::json value;
};
constexpr auto describe_type(std::type_identity<StrictDeep>) {
  return record<StrictDeep>("StrictDeep").fields(required_field("v", &StrictDeep::value)).read_rules(strict_read_rules);
}

// A record that contains itself.
struct TreeNode {
  std::string name;
  std::vector<TreeNode> children;
  bool operator==(const TreeNode&) const = default;
};
constexpr auto describe_type(std::type_identity<TreeNode>) {
  return record<TreeNode>("WorkspaceTreeNode")
      .fields(required_field("name", &TreeNode::name), defaulted_field("children", &TreeNode::children));
}

enum class ExportMode { video, audio };
constexpr auto describe_type(std::type_identity<ExportMode>) {
  return enumeration<ExportMode>("ExportMode").variants({{ExportMode::video, "video"}, {ExportMode::audio, "audio"}});
}

struct ExportRequest {
  ExportMode mode = ExportMode::video;
  std::map<std::string, std::int32_t> counts;
  std::vector<ExportMode> extra;
};
constexpr auto describe_type(std::type_identity<ExportRequest>) {
  return record<ExportRequest>("ExportRequest")
      .fields(required_field("mode", &ExportRequest::mode), defaulted_field("counts", &ExportRequest::counts),
              defaulted_field("extra", &ExportRequest::extra));
}

// An internally tagged union: {"type": "progress", "value": 3}.
struct ProgressEvent {
  std::int32_t value = 0;
};
constexpr auto describe_type(std::type_identity<ProgressEvent>) {
  return record<ProgressEvent>("ProgressEvent").fields(required_field("value", &ProgressEvent::value));
}
struct LogEvent {
  std::string level;
  std::string message;
};
constexpr auto describe_type(std::type_identity<LogEvent>) {
  return record<LogEvent>("LogEvent")
      .fields(required_field("level", &LogEvent::level), required_field("message", &LogEvent::message))
      .reject_unknown_keys();
}
struct ResultEvent {
  bool ok = false;
  std::optional<nlohmann::json> transcript;
  std::optional<std::string> error;
};
constexpr auto describe_type(std::type_identity<ResultEvent>) {
  return record<ResultEvent>("ResultEvent")
      .fields(required_field("ok", &ResultEvent::ok), optional_field("transcript", &ResultEvent::transcript),
              optional_field("error", &ResultEvent::error));
}
struct WorkerEvent {
  std::variant<ProgressEvent, LogEvent, ResultEvent> event;
};
constexpr auto describe_type(std::type_identity<WorkerEvent>) {
  return internally_tagged("CrispAsrWorkerEvent", &WorkerEvent::event, "type", {"progress", "log", "result"});
}

// An adjacently tagged union: {"event": "export_done", "properties": {"format": "srt"}}.
struct ExportDone {
  std::string format;
};
constexpr auto describe_type(std::type_identity<ExportDone>) {
  return record<ExportDone>("ExportDone").fields(required_field("format", &ExportDone::format));
}
struct AnalyticsEvent {
  std::variant<std::monostate, ExportDone> event;
};
constexpr auto describe_type(std::type_identity<AnalyticsEvent>) {
  return adjacently_tagged("FrontendAnalyticsEvent", &AnalyticsEvent::event, "event", "properties",
                           {"app_opened", "export_done"});
}

}  // namespace veltra::base::test_records
