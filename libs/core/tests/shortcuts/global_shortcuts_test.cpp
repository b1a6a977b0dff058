// Shortcut identifiers, the accelerator syntax and the removal of one accelerator from a shortcut
// service (the in-process one, and a service whose removal fails).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/core/shortcuts/global_shortcuts.hpp"

namespace veltra::core {
namespace {

TEST(ShortcutId, IsTrimmedAndLimitedToLettersDigitsDotsUnderscoresAndDashes) {
  const std::string character_error = "Shortcut id may only contain letters, numbers, dots, underscores, and dashes";
  struct Case {
    std::string id;
    std::string result;  // the identifier, or the error text
    bool ok;
  };
  const Case cases[] = {
      {"  quick-pane.toggle \t", "quick-pane.toggle", true},
      {"A_b-9.z", "A_b-9.z", true},
      {"", "Shortcut id cannot be empty", false},
      {" \n\u3000 ", "Shortcut id cannot be empty", false},
      {"quick pane", character_error, false},
      {"ctrl+x", character_error, false},
      {"a/b", character_error, false},
      {"caf\u00e9", character_error, false},
  };
  for (const Case& c : cases) {
    auto id = validate_shortcut_id(c.id);
    ASSERT_EQ(id.has_value(), c.ok) << c.id;
    EXPECT_EQ(c.ok ? *id : id.error().message, c.result) << c.id;
  }
}

TEST(Accelerator, ParsesModifiersAndOneKey) {
  struct Case {
    std::string text;
    KeyCombination keys;
  };
  const Case cases[] = {
      {"Ctrl+Shift+.", {shortcut_ctrl | shortcut_shift, "."}},
      {" shift + CONTROL + k ", {shortcut_ctrl | shortcut_shift, "K"}},
      {"CmdOrCtrl+Alt+F12", {shortcut_ctrl | shortcut_alt, "F12"}},
      {"Super+space", {shortcut_super, "Space"}},
      {"Return", {0, "Enter"}},
      {"Alt+7", {shortcut_alt, "7"}},
  };
  for (const Case& c : cases) {
    auto keys = parse_accelerator_text(c.text);
    ASSERT_TRUE(keys) << c.text << ": " << keys.error().message;
    EXPECT_EQ(*keys, c.keys) << c.text;
  }
  const std::pair<std::string, std::string> refused[] = {
      {"", "empty accelerator"},
      {"Ctrl+Shift", "missing key after the modifiers"},
      {"Ctrl+Hyper+K", "unknown key \"Hyper\""},
      {"Ctrl+F25", "unknown key \"F25\""},
      {"Ctrl+A+B", "more than one key: \"B\""},
      {"Ctrl++", "empty part in the accelerator"},
      {"Ctrl+K+", "empty part in the accelerator"},
  };
  for (const auto& [text, error] : refused) {
    auto keys = parse_accelerator_text(text);
    ASSERT_FALSE(keys) << text;
    EXPECT_EQ(keys.error().message, error) << text;
  }
}

// A service whose removal always fails.
class StuckService : public InProcessShortcutService {
 public:
  base::Result<void> unregister_keys(const KeyCombination&) override { return base::fail("the desktop refused"); }
};

TEST(UnregisterShortcut, RemovesTheParsedKeysOrSaysWhichStepFailed) {
  InProcessShortcutService service;
  auto keys = service.parse_accelerator("Ctrl+Shift+.");
  ASSERT_TRUE(keys);
  ASSERT_TRUE(service.register_keys(*keys));
  ASSERT_TRUE(service.register_keys({shortcut_alt, "Q"}));

  auto unparsable = unregister_shortcut_accelerator(service, {"quick-pane.toggle", "Ctrl+Hyper"});
  ASSERT_FALSE(unparsable);
  EXPECT_EQ(unparsable.error().message, "Failed to parse shortcut 'Ctrl+Hyper': unknown key \"Hyper\"");
  EXPECT_EQ(service.registered().size(), 2u);

  ASSERT_TRUE(unregister_shortcut_accelerator(service, {"quick-pane.toggle", "ctrl + shift + ."}));
  EXPECT_EQ(service.registered(), (std::vector<KeyCombination>{{shortcut_alt, "Q"}}));

  auto again = unregister_shortcut_accelerator(service, {"quick-pane.toggle", "Ctrl+Shift+."});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "Failed to unregister shortcut 'Ctrl+Shift+.': Ctrl+Shift+. is not registered");

  StuckService stuck;
  auto refused = unregister_shortcut_accelerator(stuck, {"x", "Alt+Q"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Failed to unregister shortcut 'Alt+Q': the desktop refused");
}

}  // namespace
}  // namespace veltra::core
