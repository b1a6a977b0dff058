// The message catalogue: every text the back end shows a person, looked up by a dotted key
// ("rust.cli.failed") in English or Chinese, with `{{name}}` placeholders filled from named arguments.
//
// Invariants: a lookup resolves to exactly one of the two languages, "en" or "zh", and never fails;
// a key missing in the chosen language falls back to English, a key missing everywhere yields the key.
// The language of a lookup is, in this order: the one the caller names; `ui.language.current` of the
// running task's configuration overrides (see task_config.hpp); the process language.
//
// Workload: the catalogue (both languages, parsed from the JSON compiled into the binary) is built once
// per process, by the first lookup, and is read-only afterwards; lookups from any thread take no lock.
// A lookup costs two hash probes at most and one copy of the text.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace veltra::base {

// One named argument of `translate_with_args`: `{{name}}` in the text becomes `value`.
struct MessageArg {
  std::string_view name;
  std::string_view value;
};

// Hash for tables keyed by std::string that are probed with std::string_view.
struct MessageKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

using MessageTable = std::unordered_map<std::string, std::string, MessageKeyHash, std::equal_to<>>;

// Both language tables; immutable once built.
struct MessageCatalogue {
  MessageTable en;
  MessageTable zh;
};

// The message of `key` in `language` (normalised; the current language when absent), else in English,
// else `key` itself. Never fails.
std::string translate(std::string_view key, std::optional<std::string_view> language = std::nullopt);

// `translate`, then each argument in order replaces every non-overlapping `{{name}}` of the text so far,
// left to right. Placeholders without an argument stay as they are; unused arguments change nothing.
std::string translate_with_args(std::string_view key, std::optional<std::string_view> language,
                                std::span<const MessageArg> args);
std::string translate_with_args(std::string_view key, std::optional<std::string_view> language,
                                std::initializer_list<MessageArg> args);

// "en" or "zh": the running task's `ui.language.current` when it is a JSON string, else the process
// language; both normalised.
std::string_view current_locale();

// "zh" for "zh" (any ASCII case) or a tag starting "zh-" after trimming Unicode white space; "en" for
// everything else, including no tag, an empty tag and "zh_CN".
std::string_view normalize_locale(std::optional<std::string_view> tag);

// Makes `tag` the process language for every later lookup on every thread (replaced atomically).
// The process starts with "en".
void set_process_locale(std::string_view tag);

// The text of `key` in `catalogue` for `language` ("en" or "zh"), else its English text, else `key`
// itself. The view lives as long as `catalogue` and `key`.
std::string_view find_message(const MessageCatalogue& catalogue, std::string_view key, std::string_view language);

// The catalogue, built by the first call (concurrent first callers wait for it) and shared afterwards.
// An unreadable embedded catalogue leaves both tables empty, so lookups return their keys.
const MessageCatalogue& build_message_catalogue();

}  // namespace veltra::base
