// Crash reporting against a real HTTP collector on 127.0.0.1 and real crashing processes: what the
// events carry (release, environment, tags, stack), the dormant client, the front-end bridge, and
// native crash capture leaving a private report and a fatal event behind.
#include "veltra/base/crash/crash_reporting.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "veltra/base/logging/log.hpp"
#include "veltra/base/process/child_process.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/test_support/fake_crash_collector.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::base {
namespace {

namespace fs = std::filesystem;

using testing::Envelope;
using testing::EnvelopeItem;
using testing::FakeCollector;
using testing::read_file_text;

// Log lines of this test process, captured once for all tests.
std::vector<std::string>& captured_log() {
  static std::vector<std::string> lines;
  return lines;
}
std::mutex captured_log_mutex;

void capture_log_lines() {
  static bool installed = log::install_logger(log::Logger(log::Filter::for_command_line(), {false, false},
                                                          [](std::string_view line) {
                                                            std::lock_guard lock(captured_log_mutex);
                                                            captured_log().emplace_back(line);
                                                          }));
  (void)installed;
}

bool log_contains(std::string_view text) {
  std::lock_guard lock(captured_log_mutex);
  for (const auto& line : captured_log()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

CrashReportSettings dsn_setting(std::string dsn) {
  return {[dsn]() -> Result<std::optional<std::string>> { return std::optional<std::string>(dsn); }};
}

TEST(CrashReportingTest, ParsesDsns) {
  struct Case {
    std::string dsn;
    std::string envelope_url;  // empty: refused
    std::string key;
  };
  const std::vector<Case> cases = {
      {"https://abc@o1.ingest.example.com/42", "https://o1.ingest.example.com/api/42/envelope/", "abc"},
      {"http://abc:secret@127.0.0.1:9000/prefix/path/7", "http://127.0.0.1:9000/prefix/path/api/7/envelope/", "abc"},
      {"https://o1.example.com/42", "", ""},
      {"https://abc@o1.example.com/", "", ""},
      {"ftp://abc@o1.example.com/42", "", ""},
      {"not a dsn", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dsn);
    auto dsn = parse_sentry_dsn(c.dsn);
    if (c.envelope_url.empty()) {
      EXPECT_FALSE(dsn);
      continue;
    }
    ASSERT_TRUE(dsn) << dsn.error().message;
    EXPECT_EQ(dsn->envelope_url(), c.envelope_url);
    EXPECT_EQ(dsn->public_key, c.key);
  }
}

TEST(CrashReportingTest, CompanionArgumentIsFoundAnywhereAndItsChannelTaken) {
  std::vector<std::string_view> none = {"--lang", "en"};
  std::vector<std::string_view> later = {"veltra://task/1", "--crash-reporter-server=abc123"};
  std::vector<std::string_view> bare = {"--crash-reporter-server"};
  EXPECT_EQ(crash_reporter_server_channel(none), std::nullopt);
  EXPECT_EQ(crash_reporter_server_channel(later), "abc123");
  EXPECT_EQ(crash_reporter_server_channel(bare), "");
}

TEST(CrashReportingTest, SummaryValidationReportCarriesReleaseEnvironmentAndOnlyItsTags) {
  capture_log_lines();
  FakeCollector collector;
  {
    auto guard = init_sentry(dsn_setting(collector.dsn()));
    ASSERT_TRUE(guard.client().enabled());
    report_summary_validation_failure(std::nullopt, std::nullopt, "gpt-x", "response.content");
    report_summary_validation_failure("task-1", "call-2", "gpt-y", "response.json");
  }  // dropping the guard flushes
  EXPECT_TRUE(log_contains(
      "WARN veltra::monitoring [summary.validation] task_id=none call_task_id=none model=gpt-x reason=response.content"));
  EXPECT_TRUE(log_contains("task_id=task-1 call_task_id=call-2 model=gpt-y reason=response.json"));
  // The same report is one structured event with the failure as separate fields.
  EXPECT_TRUE(log_contains("WARN veltra::monitoring AI summary output validation failed summary.reason="));
  EXPECT_TRUE(log_contains("summary.task_id=\"task-1\" summary.call_task_id=\"call-2\""));

  const auto envelopes = collector.wait_for(2);
  ASSERT_EQ(envelopes.size(), 2u);
  for (const auto& envelope : envelopes) {
    EXPECT_NE(envelope.auth.find("sentry_key=public-key"), std::string::npos) << envelope.auth;
    const auto event = envelope.event();
    EXPECT_EQ(event.at("release"), "miravo@0.7.1");
    EXPECT_EQ(event.at("environment"), "production");
    EXPECT_EQ(event.at("level"), "warning");
    EXPECT_EQ(event.at("message").at("formatted"), "AI summary output validation failed");
    EXPECT_EQ(envelope.header.at("event_id"), event.at("event_id"));
    EXPECT_FALSE(event.at("threads").at("values").at(0).at("stacktrace").at("frames").empty());
    EXPECT_FALSE(event.contains("user"));
  }
  const std::map<std::string, std::string> without_ids = {{"summary.model", "gpt-x"},
                                                          {"summary.reason", "response.content"}};
  const std::map<std::string, std::string> with_ids = {{"summary.call_task_id", "call-2"},
                                                       {"summary.model", "gpt-y"},
                                                       {"summary.reason", "response.json"},
                                                       {"summary.task_id", "task-1"}};
  // One release-health session for the run: started with the client, ended when the guard went.
  const auto sessions = collector.sessions();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].at("init"), true);
  EXPECT_EQ(sessions[0].at("status"), "ok");
  EXPECT_EQ(sessions[1].at("status"), "exited");
  EXPECT_EQ(sessions[1].at("sid"), sessions[0].at("sid"));
  EXPECT_EQ(sessions[1].at("attrs").at("release"), "miravo@0.7.1");
  EXPECT_EQ(sessions[1].at("attrs").at("environment"), "production");
  // One delivery thread keeps the order of capture.
  EXPECT_EQ(envelopes[0].event().at("tags").get<decltype(without_ids)>(), without_ids);
  EXPECT_EQ(envelopes[1].event().at("tags").get<decltype(with_ids)>(), with_ids);
}

TEST(CrashReportingTest, WithoutDsnTheClientIsDormantAndAReadErrorIsLogged) {
  capture_log_lines();
  {
    auto guard = init_sentry({[]() -> Result<std::optional<std::string>> { return std::nullopt; }});
    EXPECT_FALSE(guard.client().enabled());
    EXPECT_EQ(guard.client().capture_message("dropped", CrashReportLevel::error), "");
    report_summary_validation_failure(std::nullopt, std::nullopt, "m", "r");  // never fails
  }
  EXPECT_FALSE(log_contains("Failed to load SENTRY_DSN"));
  {
    auto guard = init_sentry({[]() -> Result<std::optional<std::string>> { return fail("env file is damaged"); }});
    EXPECT_FALSE(guard.client().enabled());
  }
  EXPECT_TRUE(log_contains("WARN veltra::monitoring Failed to load SENTRY_DSN from env config: env file is damaged"));
  EXPECT_EQ(current_crash_report_client(), nullptr);
}

TEST(CrashReportingTest, FrontEndBreadcrumbsAndEnvelopesReachTheCollector) {
  FakeCollector collector;
  const std::string envelope =
      "{\"event_id\":\"0123456789abcdef0123456789abcdef\"}\n{\"type\":\"event\",\"length\":2}\n{}\n";
  {
    auto guard = init_sentry(dsn_setting(collector.dsn()));
    ASSERT_TRUE(capture_front_end_breadcrumb({{"category", "ui.click"}, {"message", "Export"}}));
    EXPECT_FALSE(capture_front_end_breadcrumb(nlohmann::json::array()));
    ASSERT_TRUE(capture_front_end_envelope(envelope));
    EXPECT_FALSE(capture_front_end_envelope("not an envelope\n"));
    guard.client().capture_message("after the click", CrashReportLevel::error);
  }
  const auto received = collector.wait_for(2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].header.at("event_id"), "0123456789abcdef0123456789abcdef");
  const auto crumbs = received[1].event().at("breadcrumbs").at("values");
  ASSERT_EQ(crumbs.size(), 1u);
  EXPECT_EQ(crumbs[0].at("message"), "Export");
  EXPECT_TRUE(crumbs[0].contains("timestamp"));
}

TEST(CrashReportingTest, TimestampsAndSessionDurationFollowTheProcessClock) {
  using namespace std::chrono;
  FakeCollector collector;
  TestClock clock(sys_days{year{2025} / 1 / 31} + 7h + 30min + 999ms);
  ScopedClock scope(clock);
  {
    auto guard = init_sentry(dsn_setting(collector.dsn()));
    clock.advance(90s);
    guard.client().add_breadcrumb({{"message", "opened"}});
    guard.client().capture_message("late", CrashReportLevel::error);
  }
  const auto received = collector.wait_for(1);
  ASSERT_EQ(received.size(), 1u);
  const auto event = received[0].event();
  EXPECT_EQ(event.at("timestamp"), "2025-01-31T07:31:30.999Z");
  EXPECT_EQ(event.at("breadcrumbs").at("values").at(0).at("timestamp"), "2025-01-31T07:31:30.999Z");
  EXPECT_EQ(received[0].header.at("sent_at"), "2025-01-31T07:31:30.999Z");
  const auto sessions = collector.sessions();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].at("started"), "2025-01-31T07:30:00.999Z");
  EXPECT_EQ(sessions[1].at("timestamp"), "2025-01-31T07:31:30.999Z");
  EXPECT_EQ(sessions[1].at("duration"), 90.0);
  EXPECT_EQ(sessions[1].at("errors"), 1);
}

// One run of the crashing program and what it left behind.
struct CrashRun {
  ExitStatus status;
  fs::path crash_dir;
  std::vector<fs::path> reports;
};

// Runs the crash test program in `mode` and waits until it and its companion have both ended: the
// companion inherits the program's standard error, a pipe whose end of file marks the moment. What
// they write there is passed on to this process's standard error.
CrashRun run_crash_program(std::string_view mode, const fs::path& crash_dir, const std::string& dsn) {
  SpawnOptions options;
  options.stdout_mode = StdioMode::inherit;
  options.environment_set = {{"SENTRY_DSN", dsn}, {"NO_PROXY", "127.0.0.1"}};
  auto program = ChildProcess::spawn({VELTRA_CRASH_TEST_PROGRAM, {std::string(mode), crash_dir.string()}}, options);
  EXPECT_TRUE(program) << program.error().message;
  CrashRun run;
  run.crash_dir = crash_dir;
  if (!program) return run;
  while (true) {
    auto line = program->read_line(OutputStream::standard_error);
    if (!line || !line->has_value()) break;
    std::cerr << **line << '\n';
  }
  auto status = program->wait();
  EXPECT_TRUE(status) << status.error().message;
  if (status) run.status = *status;
  if (fs::exists(crash_dir)) {
    for (const auto& entry : fs::directory_iterator(crash_dir)) run.reports.push_back(entry.path());
  }
  return run;
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

class CrashCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/veltra-crash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(CrashCaptureTest, CrashesLeaveAPrivateReportWithSignalAndBacktrace) {
  struct Case {
    const char* mode;
    int signal;
    const char* line;
  };
  for (const Case& c : {Case{"segv", SIGSEGV, "signal: SIGSEGV (11)"}, Case{"abort", SIGABRT, "signal: SIGABRT (6)"}}) {
    SCOPED_TRACE(c.mode);
    const fs::path dir = root_ / c.mode / "Crashes";
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms(0755));  // an existing directory is narrowed to its owner
    const CrashRun run = run_crash_program(c.mode, dir, "");
    EXPECT_EQ(run.status.signal, c.signal);
    ASSERT_EQ(run.reports.size(), 1u);
    EXPECT_EQ(mode_of(dir), 0700u);
    EXPECT_EQ(mode_of(run.reports[0]), 0600u);
    EXPECT_EQ(run.reports[0].extension(), ".crash");
    const std::string report = read_file_text(run.reports[0]);
    EXPECT_NE(report.find(c.line), std::string::npos) << report;
    EXPECT_NE(report.find("release: miravo@0.7.1"), std::string::npos) << report;
    EXPECT_NE(report.find("complete: yes"), std::string::npos) << report;
    EXPECT_NE(report.find("veltra_crash_test_program("), std::string::npos) << report;
  }
}

TEST_F(CrashCaptureTest, ReportIsNotWrittenIntoADirectoryOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "handing a directory to another user needs root";
  const fs::path dir = root_ / "Crashes";
  fs::create_directories(dir);
  ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
  fs::permissions(dir, fs::perms(0777));
  const CrashRun run = run_crash_program("segv", dir, "");
  EXPECT_EQ(run.status.signal, SIGSEGV);
  EXPECT_TRUE(run.reports.empty());
  EXPECT_EQ(mode_of(dir), 0777u);
}

TEST_F(CrashCaptureTest, CrashIsSentAsAFatalEventWithTheReportAttached) {
  FakeCollector collector;
  const CrashRun run = run_crash_program("abort", root_ / "Crashes", collector.dsn());
  ASSERT_EQ(run.reports.size(), 1u);
  // The companion has ended, so whatever it sent has arrived.
  const auto envelopes = collector.received();
  ASSERT_EQ(envelopes.size(), 1u);
  const auto event = envelopes[0].event();
  EXPECT_EQ(event.at("level"), "fatal");
  EXPECT_EQ(event.at("release"), "miravo@0.7.1");
  EXPECT_EQ(event.at("environment"), "production");
  const auto exception = event.at("exception").at("values").at(0);
  EXPECT_EQ(exception.at("type"), "SIGABRT");
  EXPECT_EQ(exception.at("mechanism").at("type"), "signalhandler");
  EXPECT_EQ(exception.at("mechanism").at("handled"), false);
  EXPECT_FALSE(exception.at("stacktrace").at("frames").empty());
  const EnvelopeItem* attachment = envelopes[0].item("attachment");
  ASSERT_NE(attachment, nullptr);
  EXPECT_EQ(attachment->header.at("filename"), run.reports[0].filename().string());
  EXPECT_EQ(attachment->payload, read_file_text(run.reports[0]));
  EXPECT_NE(run.reports[0].filename().string().find(event.at("event_id").get<std::string>()), std::string::npos);
}

TEST_F(CrashCaptureTest, UnrecoverableErrorOnAThreadIsOneFatalEventAndStillRecorded) {
  FakeCollector collector;
  const CrashRun run = run_crash_program("terminate", root_ / "Crashes", collector.dsn());
  EXPECT_EQ(run.status.signal, SIGABRT);
  EXPECT_EQ(run.reports.size(), 1u);
  const auto envelopes = collector.received();
  ASSERT_EQ(envelopes.size(), 1u);  // the companion does not send the same abort again
  const auto event = envelopes[0].event();
  EXPECT_EQ(event.at("level"), "fatal");
  const auto exception = event.at("exception").at("values").at(0);
  EXPECT_EQ(exception.at("type"), "std::terminate");
  EXPECT_EQ(exception.at("value"), "summary worker lost its model");
  const auto sessions = collector.sessions();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[1].at("status"), "crashed");
  EXPECT_EQ(sessions[1].at("errors"), 1);
}

TEST_F(CrashCaptureTest, NormalExitLeavesNoReportAndTheCompanionEnds) {
  const CrashRun run = run_crash_program("exit", root_ / "Crashes", "");
  EXPECT_EQ(run.status.exit_code, 0);
  EXPECT_TRUE(run.reports.empty());
}

// Runs the program as a companion with `input` on its standard input; returns its exit status.
int run_companion(const std::string& channel, const std::string& input) {
  RunOptions options;
  options.stdin_mode = StdioMode::pipe;
  options.stdin_data = input;
  auto result = run_process({VELTRA_CRASH_TEST_PROGRAM, {"--crash-reporter-server=" + channel}}, options);
  EXPECT_TRUE(result) << result.error().message;
  return result ? result->status.exit_code.value_or(-1) : -1;
}

TEST_F(CrashCaptureTest, CompanionServesOnlyItsChannelAndEndsWithZeroWhenTheParentIsGone) {
  EXPECT_EQ(run_companion("abc", ""), 0);
  EXPECT_EQ(run_companion("abc", "veltra-crash-channel 1 abc\ndir " + (root_ / "c").string() + "\npid 1\nready\n"), 0);
  EXPECT_FALSE(fs::exists(root_ / "c"));
  EXPECT_EQ(run_companion("abc", "veltra-crash-channel 1 other\n"), 2);
}

}  // namespace
}  // namespace veltra::base
