// The dispatcher's runners, defined by the areas' dispatch files: every command of the registry has its
// runner, runs where its mode says, and is handled and answered once by the dispatcher.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/command_call.hpp"
#include "bindings/command_registry.hpp"
#include "bindings/dispatcher.hpp"
#include "dispatch_support.hpp"

namespace veltra::desktop::bindings {
namespace {

using json = nlohmann::json;

// Every runner, in registry order (the program links only when each command has exactly one).
std::vector<const CommandRunner*> all_runners() {
#define VELTRA_RUNNER_ADDRESS(name_, ...) &runners::name_,
  return {VELTRA_DESKTOP_COMMANDS(VELTRA_RUNNER_ADDRESS)};
#undef VELTRA_RUNNER_ADDRESS
}

TEST(DispatchAreas, EveryRegistryCommandHasItsRunner) {
  const auto runners = all_runners();
  const auto entries = command_entries();
  ASSERT_EQ(runners.size(), entries.size());
  std::map<std::string_view, const CommandRunner*> by_name;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CommandEntry& entry = entries[i];
    const CommandRunner& runner = *runners[i];
    EXPECT_EQ(runner.name, entry.name) << "position " << i;
    EXPECT_NE(runner.run, nullptr) << entry.name;
    by_name[runner.name] = &runner;
    // Asynchronous commands always leave the delivering thread; synchronous ones leave it only to read
    // files.
    if (entry.asynchronous) {
      EXPECT_NE(runner.placement, Placement::inline_call) << entry.name;
    }
    if (runner.placement == Placement::inline_call) {
      EXPECT_FALSE(entry.asynchronous) << entry.name;
    }
  }
  EXPECT_EQ(by_name.size(), entries.size());
  for (std::string_view file_io : {"read_agent_processing", "cancel_agent_processing", "read_agent_correction",
                                   "cancel_agent_correction", "import_agent_correction"}) {
    EXPECT_EQ(by_name.at(file_io)->placement, Placement::blocking) << file_io;
  }
  EXPECT_EQ(by_name.at("greet")->placement, Placement::inline_call);
  EXPECT_EQ(by_name.at("get_system_fonts")->placement, Placement::blocking);
  EXPECT_EQ(by_name.at("get_app_version")->placement, Placement::workers);
}

TEST(DispatchAreas, EveryRegistryCommandIsHandledAndAnsweredOnce) {
  // Test bodies stand in for every body, so no command touches the application's files.
  Dispatcher::Options options;
  for (const CommandEntry& entry : command_entries()) {
    options.test_bodies[std::string(entry.name)] = [name = std::string(entry.name)](const json&,
                                                                                     bridge::Resolver resolver) {
      resolver.resolve(name);
    };
  }
  Dispatcher dispatcher{AppContext{}, options};
  std::vector<std::pair<std::string_view, testing::Call>> calls;
  for (const CommandEntry& entry : command_entries()) {
    calls.emplace_back(entry.name, testing::call(dispatcher, std::string(entry.name)));
  }
  for (auto& [name, c] : calls) {
    EXPECT_TRUE(c.handled) << name;
    const bridge::InvokeAnswer answer = c.wait();
    // Commands without arguments or states reach their test body; the others fail on the first
    // parameter they cannot read.
    if (answer.ok) {
      EXPECT_EQ(answer.value(), std::string(name));
    }
  }
  dispatcher.shutdown();
  for (auto& [name, c] : calls) EXPECT_EQ(c.record->count(), 1u) << name;
}

}  // namespace
}  // namespace veltra::desktop::bindings
