// Message catalogue: lazy one-time build from the embedded JSON files, language choice and lookup.
#include "veltra/base/i18n/messages.hpp"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "veltra/base/i18n/task_config.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/embedded/veltra_base.hpp"

namespace veltra::base {

namespace {

enum class Language : std::uint8_t { en, zh };

constexpr std::string_view kLanguageConfigKey = "ui.language.current";

// Kept normalised: normalising on write gives the same lookups as normalising on every read, and a
// one-byte atomic needs no lock.
std::atomic<Language> process_language{Language::en};

std::string_view language_code(Language language) { return language == Language::zh ? "zh" : "en"; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

Language normalize(std::optional<std::string_view> tag) {
  if (!tag) return Language::en;
  std::string_view rest = trim_white_space(*tag);
  if (rest.size() < 2 || ascii_lower(rest[0]) != 'z' || ascii_lower(rest[1]) != 'h') return Language::en;
  if (rest.size() == 2 || rest[2] == '-') return Language::zh;
  return Language::en;
}

Language current_language() {
  const nlohmann::json* value = task_config_value(kLanguageConfigKey);
  if (value != nullptr && value->is_string()) return normalize(value->get_ref<const std::string&>());
  return process_language.load(std::memory_order_acquire);
}

MessageTable parse_table(std::string_view json_text) {
  MessageTable table;
  auto parsed = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return table;
  table.reserve(parsed.size());
  for (auto& [key, text] : parsed.items()) {
    if (text.is_string()) table.emplace(key, std::move(text.get_ref<std::string&>()));
  }
  return table;
}

MessageCatalogue build_catalogue() {
  MessageCatalogue catalogue;
  catalogue.en = parse_table(embedded::libs_base_src_i18n_locales_en_json);
  catalogue.zh = parse_table(embedded::libs_base_src_i18n_locales_zh_json);
  return catalogue;
}

const MessageTable& table_of(const MessageCatalogue& catalogue, Language language) {
  return language == Language::zh ? catalogue.zh : catalogue.en;
}

std::string_view find_in(const MessageCatalogue& catalogue, std::string_view key, Language language) {
  const MessageTable& table = table_of(catalogue, language);
  if (auto it = table.find(key); it != table.end()) return it->second;
  if (language != Language::en) {
    if (auto it = catalogue.en.find(key); it != catalogue.en.end()) return it->second;
  }
  return key;
}

// The stored text of `key` in the language of this lookup, or `key` itself; valid while `key` is.
std::string_view lookup(std::string_view key, std::optional<std::string_view> language) {
  const Language chosen = language ? normalize(language) : current_language();
  return find_in(build_message_catalogue(), key, chosen);
}

// Every non-overlapping `pattern` in `text`, left to right, replaced by `value`; `value` is not rescanned.
std::string replace_all(const std::string& text, std::string_view pattern, std::string_view value) {
  std::size_t found = text.find(pattern);
  if (found == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + value.size());
  std::size_t from = 0;
  while (found != std::string::npos) {
    out.append(text, from, found - from);
    out.append(value);
    from = found + pattern.size();
    found = text.find(pattern, from);
  }
  out.append(text, from);
  return out;
}

}  // namespace

std::string translate(std::string_view key, std::optional<std::string_view> language) {
  return std::string(lookup(key, language));
}

std::string translate_with_args(std::string_view key, std::optional<std::string_view> language,
                                std::span<const MessageArg> args) {
  std::string text(lookup(key, language));
  std::string pattern;
  for (const MessageArg& arg : args) {
    pattern.assign("{{").append(arg.name).append("}}");
    text = replace_all(text, pattern, arg.value);
  }
  return text;
}

std::string translate_with_args(std::string_view key, std::optional<std::string_view> language,
                                std::initializer_list<MessageArg> args) {
  return translate_with_args(key, language, std::span<const MessageArg>(args.begin(), args.size()));
}

std::string_view current_locale() { return language_code(current_language()); }

std::string_view normalize_locale(std::optional<std::string_view> tag) { return language_code(normalize(tag)); }

void set_process_locale(std::string_view tag) {
  process_language.store(normalize(tag), std::memory_order_release);
}

std::string_view find_message(const MessageCatalogue& catalogue, std::string_view key, std::string_view language) {
  return find_in(catalogue, key, normalize(language));
}

const MessageCatalogue& build_message_catalogue() {
  static const MessageCatalogue catalogue = build_catalogue();
  return catalogue;
}

}  // namespace veltra::base
