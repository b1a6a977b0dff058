#include <stdlib.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bridge/direct_invoke.hpp"
#include "bridge_client.hpp"
#include "veltra/base/process/child_process.hpp"
#include "veltra/test_support/fake_crash_collector.hpp"

namespace veltra::desktop::bridge {
namespace {

struct ProgramRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// The program keeps its configuration under the XDG data directory: each test process gets its own.
const std::string& private_data_home() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltra-entry-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return dir;
}

base::SpawnOptions private_setup() {
  base::SpawnOptions options;
  options.environment_set["XDG_DATA_HOME"] = private_data_home();
  return options;
}

ProgramRun run_veltra(std::vector<std::string> arguments, const std::string& sentry_dsn = "") {
  base::RunOptions options;
  static_cast<base::SpawnOptions&>(options) = private_setup();
  if (sentry_dsn.empty()) {
    options.environment_unset.push_back("SENTRY_DSN");
  } else {
    options.environment_set["SENTRY_DSN"] = sentry_dsn;
  }
  auto output = base::run_process({VELTRA_DESKTOP_PATH, std::move(arguments)}, options);
  EXPECT_TRUE(output) << (output ? "" : output.error().message);
  if (!output) return {};
  return {output->status.exit_code.value_or(-1), output->stdout_text, output->stderr_text};
}

// The version the program reports, "0.7.1" for this release.
std::string program_version() {
  ProgramRun version = run_veltra({"--version"});
  EXPECT_EQ(version.out.rfind("Veltra ", 0), 0u);
  return version.out.substr(7, version.out.size() - 8);
}

TEST(DeveloperEntry, InvokePrintsTheEnvelopeOfOneCall) {
  const std::string version = program_version();
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    nlohmann::json envelope;
  };
  const Case cases[] = {
      {{"--invoke", "get_app_version"}, 0, {{"status", "ok"}, {"data", version}}},
      {{"--invoke", "get_app_version", "{}"}, 0, {{"status", "ok"}, {"data", version}}},
      {{"--invoke", "get_app_versions"}, 1, {{"status", "error"}, {"error", "Command get_app_versions not found"}}},
      {{"--invoke", "get_app_version", "{\"a\":"}, 1,
       {{"status", "error"}, {"error", "invalid JSON arguments: EOF while parsing a value at line 1 column 5"}}},
      // The calls reach the application's dispatcher: its argument errors, the commands whose
      // subsystem is not in this build, and state kept between runs in the configuration store.
      {{"--invoke", "greet"}, 1,
       {{"status", "error"}, {"error", "invalid args `name` for command `greet`: command greet missing required key name"}}},
      {{"--invoke", "list_scheduled_tasks"}, 1,
       {{"status", "error"}, {"error", "NOT_IMPLEMENTED: list_scheduled_tasks is not available in this build yet"}}},
      {{"--invoke", "set_config_value", R"({"key":"entry.test","value":[1,"two"]})"}, 0,
       {{"status", "ok"}, {"data", nullptr}}},
      {{"--invoke", "get_config_value", R"({"key":"entry.test"})"}, 0,
       {{"status", "ok"}, {"data", {1, "two"}}}},
  };
  for (const auto& c : cases) {
    ProgramRun run = run_veltra(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments[1];
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_EQ(nlohmann::json::parse(run.out), c.envelope) << run.out;
  }
  // A record's keys keep its order on the way out.
  ASSERT_EQ(run_veltra({"--invoke", "save_preferences",
                        R"({"preferences":{"language":"en","theme":"system","quick_pane_shortcut":null}})"})
                .exit_code,
            0);
  EXPECT_EQ(run_veltra({"--invoke", "load_preferences"}).out,
            R"({"status":"ok","data":{"theme":"system","quick_pane_shortcut":null,"language":"en"}})" "\n");
  EXPECT_EQ(version, "0.7.1");
}

TEST(DeveloperEntry, EntriesReportCrashes) {
  base::testing::FakeCollector collector;
  ProgramRun run = run_veltra({"--invoke", "get_app_version"}, collector.dsn());
  EXPECT_EQ(run.exit_code, 0);
  // One release-health session: started with the client, ended when the program ended.
  const auto sessions = collector.wait_for_sessions(2);
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].at("status"), "ok");
  EXPECT_EQ(sessions[1].at("status"), "exited");
  EXPECT_EQ(sessions[1].at("attrs").at("release"), "miravo@" + program_version());
}

TEST(DeveloperEntry, UsageErrorsExitWithTwo) {
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{}, {"--invoke"}, {"--invoke", "a", "{}", "extra"}, {"--serve", "--port", "x"},
        {"--serve", "--bogus"}, {"--frobnicate"}}) {
    ProgramRun run = run_veltra(arguments);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("usage: Veltra"), std::string::npos);
    EXPECT_TRUE(run.out.empty());
  }
}

TEST(DeveloperEntry, ServeRunsTheBridgeUntilTerminated) {
  auto child = base::ChildProcess::spawn({VELTRA_DESKTOP_PATH, {"--serve"}}, private_setup());
  ASSERT_TRUE(child) << child.error().message;
  auto line = child->read_line(base::OutputStream::standard_output);
  ASSERT_TRUE(line && *line);
  const std::string launch_url = **line;
  ASSERT_EQ(launch_url.rfind("http://127.0.0.1:", 0), 0u) << launch_url;
  auto port = static_cast<std::uint16_t>(std::stoi(launch_url.substr(17)));

  testing::BridgeClient client(port);
  auto signed_in = client.sign_in(launch_url);
  ASSERT_TRUE(signed_in);
  EXPECT_EQ(signed_in->status, 303);
  auto answer = client.invoke("get_app_version", "");
  ASSERT_TRUE(answer);
  EXPECT_EQ(nlohmann::json::parse(answer->body), nlohmann::json({{"status", "ok"}, {"data", "0.7.1"}}));
  auto greeting = client.invoke("greet", R"({"name":7})");
  ASSERT_TRUE(greeting);
  auto envelope = nlohmann::json::parse(greeting->body);
  EXPECT_EQ(envelope["status"], "error");
  EXPECT_EQ(envelope["error"].get<std::string>().rfind("invalid args `name` for command `greet`: ", 0), 0u) << envelope;

  ASSERT_TRUE(child->kill_group(SIGTERM));
  auto status = child->wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->exit_code, 0) << status->describe();
}

TEST(DirectInvoke, GoesThroughTheHandlerAsADeveloperSender) {
  InvokeHandler handler = [](Invoke call) {
    if (call.command == "who") {
      call.resolver.resolve({{"label", call.sender.window_label}, {"webview", call.sender.is_webview_window},
                             {"arguments", call.arguments}});
      return true;
    }
    if (call.command == "throws") throw std::runtime_error("body failed");
    call.resolver.release();
    return false;
  };
  InvokeAnswer who = invoke_and_wait(handler, "who", {{"x", 1}});
  EXPECT_TRUE(who.ok);
  EXPECT_EQ(who.value(), nlohmann::json::parse(R"({"label":"developer","webview":false,"arguments":{"x":1}})"));
  InvokeAnswer thrown = invoke_and_wait(handler, "throws", nullptr);
  EXPECT_FALSE(thrown.ok);
  EXPECT_EQ(thrown.value(), "INTERNAL_ERROR: command throws ended without an answer");
  InvokeAnswer unknown = invoke_and_wait(handler, "what", nullptr);
  EXPECT_EQ(answer_envelope(unknown), R"({"status":"error","error":"Command what not found"})");

  EXPECT_EQ(*read_invoke_arguments(""), nullptr);
  EXPECT_EQ(*read_invoke_arguments(" {\"a\":[1]} "), nlohmann::json::parse(R"({"a":[1]})"));
  EXPECT_FALSE(read_invoke_arguments("[1,]"));
}

}  // namespace
}  // namespace veltra::desktop::bridge
