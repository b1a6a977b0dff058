// The application-shell command bodies called directly (the dispatcher's view of them is in
// command_bodies_test.cpp).
#include "commands/app_commands.hpp"

#include <string>

#include <gtest/gtest.h>

namespace veltra::desktop::commands {
namespace {

TEST(Greet, LimitsNameToHundredCharacters) {
  EXPECT_TRUE(greet("").has_value());
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "\xE4\xBD\xA0";  // 100 characters, 300 bytes
  auto ok = greet(hundred);
  ASSERT_TRUE(ok.has_value());
  EXPECT_TRUE(ok->starts_with("Hello, " + hundred + "!"));
  auto too_long = greet(hundred + "a");
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error().message, "Name too long (max 100 characters)");
}

TEST(Greet, GreetsByName) {
  EXPECT_EQ(greet("Ann").value(), "Hello, Ann! You've been greeted from the back end!");
}

}  // namespace
}  // namespace veltra::desktop::commands
