// Shortcut identifiers, accelerator parsing and the in-process shortcut service.
#include "veltra/core/shortcuts/global_shortcuts.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "veltra/base/text/unicode.hpp"

namespace veltra::core {

namespace {

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::optional<std::uint8_t> modifier_bit(std::string_view lower) {
  if (lower == "ctrl" || lower == "control" || lower == "cmdorctrl" || lower == "commandorcontrol") return shortcut_ctrl;
  if (lower == "shift") return shortcut_shift;
  if (lower == "alt" || lower == "option") return shortcut_alt;
  if (lower == "super" || lower == "meta" || lower == "cmd" || lower == "command") return shortcut_super;
  return std::nullopt;
}

// The canonical name of a key part, or none.
std::optional<std::string> key_name(std::string_view part, std::string_view lower) {
  if (part.size() == 1) {
    const char c = part[0];
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return std::string(1, c);
    if (std::string_view("`-=[]\\;',./").find(c) != std::string_view::npos) return std::string(1, c);
    return std::nullopt;
  }
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
    int number = 0;
    for (char c : lower.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
    if (number >= 1 && number <= 24 && lower[1] != '0') return "F" + std::to_string(number);
    return std::nullopt;
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> named = {{
      {"space", "Space"},     {"enter", "Enter"},       {"return", "Enter"},   {"tab", "Tab"},
      {"escape", "Escape"},   {"esc", "Escape"},        {"backspace", "Backspace"}, {"delete", "Delete"},
      {"insert", "Insert"},   {"home", "Home"},         {"end", "End"},        {"pageup", "PageUp"},
      {"pagedown", "PageDown"}, {"up", "Up"},           {"down", "Down"},      {"left", "Left"},
      {"right", "Right"},
  }};
  for (const auto& [spelling, name] : named) {
    if (lower == spelling) return std::string(name);
  }
  return std::nullopt;
}

std::string accelerator_form(const KeyCombination& keys) {
  std::string text;
  if (keys.modifiers & shortcut_ctrl) text += "Ctrl+";
  if (keys.modifiers & shortcut_alt) text += "Alt+";
  if (keys.modifiers & shortcut_shift) text += "Shift+";
  if (keys.modifiers & shortcut_super) text += "Super+";
  return text + keys.key;
}

}  // namespace

base::Result<KeyCombination> parse_accelerator_text(std::string_view accelerator) {
  const std::string_view text = base::trim_white_space(accelerator);
  if (text.empty()) return base::fail("empty accelerator");
  KeyCombination keys;
  bool have_key = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('+', start);
    // A doubled or trailing "+" leaves an empty part, which is refused (there is no "+" key).
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = base::trim_white_space(text.substr(start, end - start));
    if (part.empty()) return base::fail("empty part in the accelerator");
    const std::string lower = ascii_lower(part);
    if (auto bit = modifier_bit(lower); bit && !have_key) {
      keys.modifiers = static_cast<std::uint8_t>(keys.modifiers | *bit);
    } else if (auto name = key_name(part, lower)) {
      if (have_key) return base::fail(fmt::format("more than one key: \"{}\"", part));
      keys.key = std::move(*name);
      have_key = true;
    } else {
      return base::fail(fmt::format("unknown key \"{}\"", part));
    }
    start = end + 1;
  }
  if (!have_key) return base::fail("missing key after the modifiers");
  return keys;
}

base::Result<KeyCombination> InProcessShortcutService::parse_accelerator(std::string_view accelerator) const {
  return parse_accelerator_text(accelerator);
}

base::Result<void> InProcessShortcutService::register_keys(const KeyCombination& keys) {
  std::lock_guard lock(mutex_);
  if (std::find(registered_.begin(), registered_.end(), keys) != registered_.end()) {
    return base::fail(accelerator_form(keys) + " is already registered");
  }
  registered_.push_back(keys);
  return {};
}

base::Result<void> InProcessShortcutService::unregister_keys(const KeyCombination& keys) {
  std::lock_guard lock(mutex_);
  const auto found = std::find(registered_.begin(), registered_.end(), keys);
  if (found == registered_.end()) return base::fail(accelerator_form(keys) + " is not registered");
  registered_.erase(found);
  return {};
}

std::vector<KeyCombination> InProcessShortcutService::registered() const {
  std::lock_guard lock(mutex_);
  return registered_;
}

base::Result<std::string> validate_shortcut_id(std::string_view id) {
  const std::string_view trimmed = base::trim_white_space(id);
  if (trimmed.empty()) return base::fail("Shortcut id cannot be empty");
  for (char c : trimmed) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                         c == '_' || c == '-';
    if (!allowed) return base::fail("Shortcut id may only contain letters, numbers, dots, underscores, and dashes");
  }
  return std::string(trimmed);
}

base::Result<void> unregister_shortcut_accelerator(GlobalShortcutService& service, const RegisteredShortcut& shortcut) {
  auto keys = service.parse_accelerator(shortcut.accelerator);
  if (!keys) {
    return base::fail(fmt::format("Failed to parse shortcut '{}': {}", shortcut.accelerator, keys.error().message));
  }
  if (auto removed = service.unregister_keys(*keys); !removed) {
    return base::fail(fmt::format("Failed to unregister shortcut '{}': {}", shortcut.accelerator, removed.error().message));
  }
  return {};
}

}  // namespace veltra::core
