// System-wide keyboard shortcuts: the check of a shortcut identifier ("quick-pane.toggle"), the
// accelerator texts ("Ctrl+Shift+.") that bind them, and the removal of one accelerator from the
// global shortcut service.
//
// The service is an interface; `InProcessShortcutService` keeps the registrations of this process and
// stands in where the platform offers no global shortcut service of its own. Accelerator syntax: one
// key after any number of modifiers, joined by "+", letter case and blanks around a part ignored.
// Modifiers: Ctrl/Control, Shift, Alt/Option, Super/Meta/Cmd/Command, CmdOrCtrl/CommandOrControl
// (Ctrl here). Keys: a letter, a digit, one of ` - = [ ] \ ; ' , . /, F1 to F24, Space, Enter/Return,
// Tab, Escape/Esc, Backspace, Delete, Insert, Home, End, PageUp, PageDown, Up, Down, Left, Right.
//
// Invariants: a failed operation changes nothing; the service's registrations are guarded by one
// mutex, so any thread may use it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"

namespace veltra::core {

// Modifier bits of a key combination.
enum ShortcutModifier : std::uint8_t { shortcut_ctrl = 1, shortcut_shift = 2, shortcut_alt = 4, shortcut_super = 8 };

// A parsed accelerator: its modifier bits and its key, named in canonical form ("A", "7", ".", "F5",
// "Space").
struct KeyCombination {
  std::uint8_t modifiers = 0;
  std::string key;
  bool operator==(const KeyCombination&) const = default;
};

// An identifier with the accelerator it is bound to.
struct RegisteredShortcut {
  std::string id;
  std::string accelerator;
};

class GlobalShortcutService {
 public:
  virtual ~GlobalShortcutService() = default;
  // The key combination of `accelerator`, or the reason it is not one.
  virtual base::Result<KeyCombination> parse_accelerator(std::string_view accelerator) const = 0;
  // Registers `keys` system-wide. Errors: the service's.
  virtual base::Result<void> register_keys(const KeyCombination& keys) = 0;
  // Removes `keys`. Errors: the service's (for example keys that are not registered).
  virtual base::Result<void> unregister_keys(const KeyCombination& keys) = 0;
};

// The accelerator syntax above. Errors: "empty accelerator", "missing key after the modifiers",
// "unknown key \"<part>\"", "more than one key: \"<part>\"", "empty part in the accelerator".
base::Result<KeyCombination> parse_accelerator_text(std::string_view accelerator);

// A service kept in this process: registering keys twice or unregistering keys that are not
// registered fails ("<accelerator form> is already registered", "<accelerator form> is not registered").
class InProcessShortcutService : public GlobalShortcutService {
 public:
  base::Result<KeyCombination> parse_accelerator(std::string_view accelerator) const override;
  base::Result<void> register_keys(const KeyCombination& keys) override;
  base::Result<void> unregister_keys(const KeyCombination& keys) override;
  // The registered combinations, in registration order.
  std::vector<KeyCombination> registered() const;

 private:
  mutable std::mutex mutex_;
  std::vector<KeyCombination> registered_;
};

// The identifier trimmed of white space. Errors: "Shortcut id cannot be empty"; "Shortcut id may only
// contain letters, numbers, dots, underscores, and dashes" for any other character (ASCII letters and
// digits only).
base::Result<std::string> validate_shortcut_id(std::string_view id);

// Unregisters the key combination of `shortcut`'s accelerator from `service`. Errors: "Failed to parse
// shortcut '<accelerator>': <reason>" (the service is not touched), "Failed to unregister shortcut
// '<accelerator>': <reason>".
base::Result<void> unregister_shortcut_accelerator(GlobalShortcutService& service, const RegisteredShortcut& shortcut);

}  // namespace veltra::core
