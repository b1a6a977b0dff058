// Sentence ids of duplicate-detection groups.
#include "veltra/workflows/duplicates/duplicate_reply_groups.hpp"

#include <charconv>
#include <string>
#include <string_view>

#include "veltra/base/text/unicode.hpp"

namespace veltra::workflows {

std::optional<std::uint64_t> parse_segment_id(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    const std::int64_t n = value.get<std::int64_t>();
    if (n < 0) return std::nullopt;
    return static_cast<std::uint64_t>(n);
  }
  if (!value.is_string()) return std::nullopt;
  std::string_view text = base::trim_white_space(value.get_ref<const std::string&>());
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return id;
}

std::vector<std::uint64_t> duplicate_group_ids(const nlohmann::json& group, const char* first_key,
                                               const char* second_key) {
  const nlohmann::json* list = nullptr;
  for (const char* key : {first_key, second_key}) {
    const auto it = group.find(key);
    if (it != group.end() && it->is_array()) {
      list = &*it;
      break;
    }
  }
  std::vector<std::uint64_t> ids;
  if (list == nullptr) return ids;
  for (const nlohmann::json& element : *list) {
    if (auto id = parse_segment_id(element)) ids.push_back(*id);
  }
  return ids;
}

}  // namespace veltra::workflows
