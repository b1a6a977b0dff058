#include "veltra/base/logging/log.hpp"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "veltra/base/time/clock.hpp"

namespace veltra::base::log {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using namespace std::string_view_literals;

constexpr std::size_t kTimestampLength = 23;

// 2024-03-01 04:34:56.789 UTC, printed as 12:34:56.789 at UTC+08:00.
const system_clock::time_point kFixedTime = sys_days{year{2024} / 3 / 1} + 4h + 34min + 56s + 789ms;
constexpr std::string_view kFixedStamp = "2024-03-01 12:34:56.789";

std::string format_at_fixed_time(Level level, std::string_view target, const std::vector<Field>& fields,
                                 LineStyle style) {
  std::string line;
  format_log_line(Event{level, target, fields}, line, style, kFixedTime);
  return line;
}

// ---------------------------------------------------------------------------------------------
// Line format

struct LineCase {
  std::string name;
  Level level;
  std::string target;
  std::vector<Field> fields;
  LineStyle style;
  std::string expected;
};

TEST(LogLine, FormatsEventsExactly) {
  const LineStyle plain{.colour = false, .red_errors = true};
  const LineStyle coloured{.colour = true, .red_errors = true};
  const LineStyle command_line{.colour = false, .red_errors = false};
  const std::string stamp(kFixedStamp);
  const std::vector<LineCase> cases = {
      {"message only", Level::info, "veltra", {{"message", "application started"}}, plain,
       stamp + " INFO veltra application started\n"},
      {"no fields keeps the space after the target", Level::debug, "veltra", {}, plain,
       stamp + " DEBUG veltra \n"},
      {"message printed plain, never quoted", Level::warn, "veltra", {{"message", "say \"hi\"\tnow"}}, plain,
       stamp + " WARN veltra say \"hi\"\tnow\n"},
      {"fields in event order, debug form", Level::info, "veltra::base::config_store",
       {{"message", "opened"},
        {"path", "/tmp/a b"},
        {"count", 3},
        {"offset", -2L},
        {"size", std::uint64_t{18446744073709551615u}},
        {"ratio", 0.5},
        {"ok", true},
        {"dirty", false}},
       plain,
       stamp + " INFO veltra::base::config_store opened path=\"/tmp/a b\" count=3 offset=-2 "
               "size=18446744073709551615 ratio=0.5 ok=true dirty=false\n"},
      {"message after other fields", Level::trace, "veltra", {{"attempt", 2}, {"message", "retrying"}}, plain,
       stamp + " TRACE veltra attempt=2 retrying\n"},
      {"text escapes", Level::info, "veltra",
       {{"text", "q\"b\\s\nn\tt\rr\x01\x1b\x7f\xc2\x85|\xe6\xbc\xa2\0z"sv}}, plain,
       stamp + " INFO veltra text=\"q\\\"b\\\\s\\nn\\tt\\rr\\u{1}\\u{1b}\\u{7f}\\u{85}|\xe6\xbc\xa2\\u{0}z\"\n"},
      {"log.* fields hidden, no stray space", Level::info, "veltra",
       {{"log.target", "frontend"}, {"message", "clicked"}, {"log.line", 12}, {"button", "save"}, {"log.file", "a.ts"}},
       plain, stamp + " INFO veltra clicked button=\"save\"\n"},
      {"only hidden fields", Level::info, "veltra", {{"log.module_path", "x"}}, plain, stamp + " INFO veltra \n"},
      {"webview source target shortened", Level::info, "webview:http://localhost/app.js:3", {{"message", "m"}}, plain,
       stamp + " INFO webview m\n"},
      {"bare webview: prefix shortened", Level::info, "webview:", {{"message", "m"}}, plain,
       stamp + " INFO webview m\n"},
      {"exactly webview unchanged", Level::info, "webview", {{"message", "m"}}, plain, stamp + " INFO webview m\n"},
      {"webviewer unchanged", Level::info, "webviewer", {{"message", "m"}}, plain, stamp + " INFO webviewer m\n"},
      {"colour styles field names only", Level::warn, "veltra", {{"message", "slow"}, {"ms", 1500}, {"op", "scan"}},
       coloured,
       stamp + " WARN veltra slow \x1b[3mms\x1b[23m\x1b[2m=\x1b[22m1500 \x1b[3mop\x1b[23m\x1b[2m=\x1b[22m\"scan\"\n"},
      {"ERROR red without colour flag", Level::error, "veltra", {{"message", "failed"}, {"code", 5}}, plain,
       "\x1b[31m" + stamp + " ERROR veltra failed code=5\x1b[0m\n"},
      {"ERROR red with colour flag", Level::error, "veltra", {{"message", "failed"}, {"code", 5}}, coloured,
       "\x1b[31m" + stamp + " ERROR veltra failed \x1b[3mcode\x1b[23m\x1b[2m=\x1b[22m5\x1b[0m\n"},
      {"command-line style writes no colour codes", Level::error, "veltra", {{"message", "failed"}, {"code", 5}},
       command_line, stamp + " ERROR veltra failed code=5\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_at_fixed_time(c.level, c.target, c.fields, c.style), c.expected) << c.name;
  }
}

TEST(LogLine, AppendsToTheBufferWithTheCurrentTime) {
  std::string buffer = "kept|";
  const std::vector<Field> fields = {{"message", "x"}};
  format_log_line(Event{Level::info, "veltra", fields}, buffer, LineStyle{.colour = false});
  ASSERT_EQ(buffer.size(), 5 + kTimestampLength + std::string_view(" INFO veltra x\n").size());
  EXPECT_TRUE(buffer.starts_with("kept|20")) << buffer;
  EXPECT_TRUE(buffer.ends_with(" INFO veltra x\n")) << buffer;
}

// ---------------------------------------------------------------------------------------------
// Timestamps

TEST(LogTimestamp, FixedOffsetAndTruncatedMilliseconds) {
  const std::vector<std::pair<system_clock::time_point, std::string>> cases = {
      {sys_days{year{2024} / 12 / 31} + 23h + 30min + 999ms, "2025-01-01 07:30:00.999"},
      {sys_days{year{2024} / 6 / 1} + 9999ms / 10 + 900us, "2024-06-01 08:00:00.999"},  // 0.9999 s
      {sys_days{year{2024} / 2 / 28} + 16h, "2024-02-29 00:00:00.000"},
      {system_clock::time_point{}, "1970-01-01 08:00:00.000"},
      {system_clock::time_point{} - 1ns, "1970-01-01 07:59:59.999"},
      {sys_days{year{2262} / 1 / 1}, "2262-01-01 08:00:00.000"},
  };
  for (const auto& [when, expected] : cases) EXPECT_EQ(format_log_timestamp(when), expected);
}

TEST(LogTimestamp, IgnoresTheMachineTimeZone) {
  const char* saved = std::getenv("TZ");
  const std::string saved_value = saved ? saved : "";
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  const std::string stamp = format_log_timestamp(sys_days{year{2024} / 7 / 1} + 12h);
  if (saved) {
    ::setenv("TZ", saved_value.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  EXPECT_EQ(stamp, "2024-07-01 20:00:00.000");

  const std::string now = format_log_timestamp();
  ASSERT_EQ(now.size(), kTimestampLength);
  const std::string_view shape = "dddd-dd-dd dd:dd:dd.ddd";
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (shape[i] == 'd') {
      EXPECT_TRUE(now[i] >= '0' && now[i] <= '9') << now;
    } else {
      EXPECT_EQ(now[i], shape[i]) << now;
    }
  }
}

TEST(LogTimestamp, FollowsTheProcessClock) {
  TestClock clock(sys_days{year{2025} / 1 / 31} + 7h + 30min + 999ms);
  ScopedClock scope(clock);
  EXPECT_EQ(format_log_timestamp(), "2025-01-31 15:30:00.999");
  clock.advance(8h + 30min);
  std::string line;
  const std::vector<Field> fields = {{"message", "tick"}};
  format_log_line(Event{Level::info, "veltra", fields}, line, LineStyle{.colour = false});
  EXPECT_EQ(line, "2025-02-01 00:00:00.999 INFO veltra tick\n");
}

// ---------------------------------------------------------------------------------------------
// Filter

TEST(LogFilter, ParsesDirectives) {
  struct Case {
    std::string text;
    std::vector<Directive> expected;
  };
  const std::vector<Case> good = {
      {"debug", {{"", Level::debug}}},
      {"veltra::base=DeBuG, WARN", {{"veltra::base", Level::debug}, {"", Level::warn}}},
      {" veltra = trace ", {{"veltra", Level::trace}}},
      {"", {}},
      {" , ,", {}},
      {"info,veltra=warn,debug,veltra=error", {{"", Level::debug}, {"veltra", Level::error}}},
  };
  for (const auto& c : good) {
    auto filter = Filter::parse(c.text);
    ASSERT_TRUE(filter.has_value()) << c.text << ": " << filter.error().message;
    EXPECT_EQ(filter->directives(), c.expected) << c.text;
  }
  for (std::string_view bad : {"verbose", "veltra", "veltra=", "=info", "veltra=loud", "a=b=info", "info,nonsense",
                               "off", "veltra[span]=info x"}) {
    auto filter = Filter::parse(bad);
    ASSERT_FALSE(filter.has_value()) << bad;
    EXPECT_NE(filter.error().message.find("is neither a level nor target=level"), std::string::npos)
        << filter.error().message;
  }
}

TEST(LogFilter, LevelWordsRoundTrip) {
  for (Level level : {Level::trace, Level::debug, Level::info, Level::warn, Level::error}) {
    EXPECT_EQ(parse_level(level_word(level)), level);
  }
  EXPECT_EQ(parse_level("Warn"), Level::warn);
  EXPECT_EQ(parse_level("warning"), std::nullopt);
  EXPECT_EQ(parse_level(""), std::nullopt);
}

struct Check {
  Level level;
  std::string target;
  bool passes;
};

void expect_checks(const Filter& filter, const std::vector<Check>& checks, std::string_view context) {
  for (const auto& check : checks) {
    EXPECT_EQ(filter.enabled(check.level, check.target), check.passes)
        << context << ": " << level_word(check.level) << " " << check.target;
  }
}

TEST(LogFilter, DesktopFilterFromTheVariable) {
  struct Case {
    std::optional<std::string> variable;
    std::vector<Check> checks;
  };
  const std::string sql(kSqlTarget);
  const std::string query(kSqlQueryTarget);
  const std::vector<Check> default_checks = {
      {Level::info, "veltra", true},       {Level::debug, "veltra", false},    {Level::warn, "veltra::base", true},
      {Level::info, "third_party", true},  {Level::info, query, false},        {Level::warn, query, true},
      {Level::error, sql, true},           {Level::info, sql, false},
  };
  const std::vector<Case> cases = {
      {std::nullopt, default_checks},
      {"not a filter", default_checks},
      {"debug,bogus", default_checks},
      {"debug",
       {{Level::debug, "veltra", true}, {Level::trace, "veltra", false}, {Level::info, query, false},
        {Level::warn, query, true}}},
      // An empty value leaves only the SQL directives: their WARN and ERROR lines and nothing else.
      {"",
       {{Level::error, "veltra", false}, {Level::info, "veltra", false}, {Level::warn, sql, true},
        {Level::error, query, true}, {Level::info, sql, false}}},
      {"veltra::sql::query=trace,veltra::sql=TRACE,trace",
       {{Level::trace, query, false}, {Level::info, query, false}, {Level::warn, query, true},
        {Level::debug, sql, false}, {Level::trace, "veltra", true}}},
      // The longest matching prefix decides; a target directive beats the bare level.
      {"warn,veltra=info,veltra::base=trace,veltra::base::config_store=error",
       {{Level::trace, "veltra::base::paths", true}, {Level::warn, "veltra::base::config_store", false},
        {Level::error, "veltra::base::config_store", true}, {Level::info, "veltra::models", true},
        {Level::debug, "veltra::models", false}, {Level::info, "other", false}, {Level::warn, "other", true},
        {Level::trace, "veltra::base", true}, {Level::info, "veltra::basex", true},
        {Level::debug, "veltra::basex", false}}},
      {"trace,veltra=error", {{Level::warn, "veltra::x", false}, {Level::trace, "other", true}}},
  };
  for (const auto& c : cases) {
    const Filter filter = Filter::for_desktop(c.variable);
    expect_checks(filter, c.checks, c.variable ? "VELTRA_LOG=" + *c.variable : "VELTRA_LOG unset");
  }
  EXPECT_EQ(Filter::for_desktop("").directives(),
            (std::vector<Directive>{{sql, Level::warn}, {query, Level::warn}}));
  EXPECT_EQ(Filter::for_desktop(std::nullopt).directives(),
            (std::vector<Directive>{{"", Level::info}, {sql, Level::warn}, {query, Level::warn}}));
}

TEST(LogFilter, TargetsMatchOnWholeSegments) {
  const Filter filter(std::vector<Directive>{{"veltra::sql", Level::trace}, {"webview", Level::debug}});
  expect_checks(filter,
                {{Level::trace, "veltra::sql", true},
                 {Level::trace, "veltra::sql::query", true},
                 {Level::error, "veltra::sqlite", false},
                 {Level::error, "veltra::sq", false},
                 {Level::error, "veltra", false},
                 {Level::debug, "webview:http://localhost/app.js:3", true},
                 {Level::trace, "webview:http://localhost/app.js:3", false},
                 {Level::error, "webviews", false}},
                "segments");
  EXPECT_FALSE(Filter().enabled(Level::error, "veltra"));
}

TEST(LogFilter, CommandLineShowsWarningsAndErrorsOnly) {
  expect_checks(Filter::for_command_line(),
                {{Level::info, "veltra", false},
                 {Level::warn, "veltra", true},
                 {Level::error, "veltra::cli", true},
                 {Level::info, std::string(kSqlQueryTarget), false},
                 {Level::warn, std::string(kSqlQueryTarget), true}},
                "command line");
}

// ---------------------------------------------------------------------------------------------
// Logger object

TEST(LogLogger, SendsOneCompleteLinePerPassingEvent) {
  std::vector<std::string> lines;
  const Logger logger(Filter::for_desktop(std::nullopt), LineStyle{.colour = false},
                      [&](std::string_view line) { lines.emplace_back(line); });
  const std::vector<Field> started = {{"message", "started"}, {"port", 8080}};
  const std::vector<Field> noisy = {{"message", "noisy"}};
  logger.write(Event{Level::info, "veltra", started});
  logger.write(Event{Level::debug, "veltra", noisy});
  logger.write(Event{Level::info, kSqlQueryTarget, noisy});
  logger.write(Event{Level::error, kSqlQueryTarget, started});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(kTimestampLength), " INFO veltra started port=8080\n");
  EXPECT_EQ(lines[1].substr(0, 5), "\x1b[31m");
  EXPECT_EQ(lines[1].substr(5 + kTimestampLength), " ERROR veltra::sql::query started port=8080\x1b[0m\n");
}

// ---------------------------------------------------------------------------------------------
// The process-wide logger. It is installed once per process, so each case runs in a child process
// whose standard output and error are pipes.

struct ChildRun {
  std::string out;
  std::string err;
  int status = 0;
};

ChildRun run_child(const std::vector<std::pair<std::string, std::optional<std::string>>>& environment,
                   const std::function<int()>& body) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) ADD_FAILURE() << "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
    for (const auto& [name, value] : environment) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    ::_exit(body());
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ChildRun run;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* targets[2] = {&run.out, &run.err};
  int open_count = 2;
  char chunk[65536];
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        targets[i]->append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  ::waitpid(pid, &run.status, 0);
  return run;
}

// The lines of `text` with the timestamp (and a leading red sequence) cut off.
std::vector<std::string> lines_without_time(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(line.size());
    std::string prefix;
    if (line.starts_with("\x1b[31m")) {
      prefix = "\x1b[31m";
      line.remove_prefix(prefix.size());
    }
    lines.push_back(prefix + std::string(line.substr(std::min(kTimestampLength, line.size()))));
  }
  return lines;
}

int exited_with(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status); }

const std::vector<std::pair<std::string, std::optional<std::string>>> kCleanEnvironment = {
    {"VELTRA_LOG", std::nullopt}, {"NO_COLOR", std::nullopt}};

TEST(LogProcess, DesktopModeWritesFilteredLinesToStandardOutput) {
  const ChildRun run = run_child(kCleanEnvironment, [] {
    write(Level::error, "veltra", "before init");
    init_logging();
    write(Level::info, "veltra", "started", {{"version", "0.7.1"}});
    write(Level::debug, "veltra", "hidden by the default filter");
    write(Level::info, kSqlQueryTarget, "select 1");
    write(Level::error, "veltra::base", "failed", {{"code", 3}});
    init_log_formatter();  // no-op: the desktop logger stays
    write(Level::info, "veltra", "still here");
    return 0;
  });
  EXPECT_EQ(exited_with(run.status), 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(lines_without_time(run.out),
            (std::vector<std::string>{
                " INFO veltra started \x1b[3mversion\x1b[23m\x1b[2m=\x1b[22m\"0.7.1\"\n",
                "\x1b[31m ERROR veltra::base failed \x1b[3mcode\x1b[23m\x1b[2m=\x1b[22m3\x1b[0m\n",
                " INFO veltra still here\n",
            }));
}

TEST(LogProcess, DesktopModeReadsTheFilterAndNoColor) {
  struct Case {
    std::optional<std::string> filter;
    std::optional<std::string> no_color;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"debug", "1",
       {" DEBUG veltra probing n=1\n", "\x1b[31m ERROR veltra failed n=2\x1b[0m\n"}},
      {"veltra::base=trace,error", "",
       {"\x1b[31m ERROR veltra failed \x1b[3mn\x1b[23m\x1b[2m=\x1b[22m2\x1b[0m\n",
        " TRACE veltra::base::paths tracing\n"}},
      {"", std::nullopt, {" WARN veltra::sql slow statement\n"}},
  };
  for (const auto& c : cases) {
    const ChildRun run = run_child({{"VELTRA_LOG", c.filter}, {"NO_COLOR", c.no_color}}, [] {
      init_logging();
      write(Level::debug, "veltra", "probing", {{"n", 1}});
      write(Level::error, "veltra", "failed", {{"n", 2}});
      write(Level::trace, "veltra::base::paths", "tracing");
      write(Level::info, kSqlTarget, "statement");
      write(Level::warn, kSqlTarget, "slow statement");
      return 0;
    });
    EXPECT_EQ(exited_with(run.status), 0);
    std::vector<std::string> expected = c.expected;
    if (c.filter != "") expected.push_back(" WARN veltra::sql slow statement\n");
    EXPECT_EQ(lines_without_time(run.out), expected) << "VELTRA_LOG=" << c.filter.value_or("(unset)");
  }
}

TEST(LogProcess, CommandLineModeWritesWarningsToStandardErrorWithoutColour) {
  const ChildRun run = run_child({{"VELTRA_LOG", "trace"}, {"NO_COLOR", std::nullopt}}, [] {
    init_log_formatter();
    init_logging();  // no-op: the command-line logger stays
    write(Level::info, "veltra::cli", "not shown");
    write(Level::warn, "veltra::cli", "careful", {{"path", "a\"b"}});
    write(Level::error, "veltra::cli", "failed");
    return 0;
  });
  EXPECT_EQ(exited_with(run.status), 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  EXPECT_EQ(lines_without_time(run.err),
            (std::vector<std::string>{" WARN veltra::cli careful path=\"a\\\"b\"\n", " ERROR veltra::cli failed\n"}));
}

TEST(LogProcess, MacrosDoNotBuildDisabledEvents) {
  const ChildRun run = run_child(kCleanEnvironment, [] {
    int built = 0;
    auto build = [&built](std::string text) {
      ++built;
      return text;
    };
    VELTRA_LOG_INFO("veltra", build("before init"));
    init_logging();
    VELTRA_LOG_DEBUG("veltra", build("disabled"), {{"detail", build("x")}});
    VELTRA_LOG_TRACE(kSqlQueryTarget, build("select"));
    VELTRA_LOG_INFO("veltra", build("enabled"), {{"detail", build("y")}, {"n", 2}});
    VELTRA_LOG_WARN("veltra", "plain");
    VELTRA_LOG_ERROR("veltra", fmt::format("failed after {} tries", 3));
    return built;
  });
  EXPECT_EQ(exited_with(run.status), 2);
  EXPECT_EQ(lines_without_time(run.out),
            (std::vector<std::string>{" INFO veltra enabled \x1b[3mdetail\x1b[23m\x1b[2m=\x1b[22m\"y\" "
                                      "\x1b[3mn\x1b[23m\x1b[2m=\x1b[22m2\n",
                                      " WARN veltra plain\n",
                                      "\x1b[31m ERROR veltra failed after 3 tries\x1b[0m\n"}));
}

TEST(LogProcess, ManyThreadsWriteWholeLines) {
  constexpr int kThreads = 8;
  constexpr int kLinesPerThread = 1500;
  // Every 7th line is longer than a pipe's atomic write size.
  auto payload_size = [](int seq) { return seq % 7 == 0 ? 6000 : 40 + seq % 50; };
  const ChildRun run = run_child({{"VELTRA_LOG", std::nullopt}, {"NO_COLOR", "1"}}, [&] {
    init_logging();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t, &payload_size] {
        for (int seq = 0; seq < kLinesPerThread; ++seq) {
          const std::string payload(static_cast<std::size_t>(payload_size(seq)), 'x');
          write(Level::info, "veltra::base", "line", {{"thread", t}, {"seq", seq}, {"payload", payload}});
        }
      });
    }
    for (auto& thread : threads) thread.join();
    return 0;
  });
  ASSERT_EQ(exited_with(run.status), 0);
  const auto lines = lines_without_time(run.out);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLinesPerThread));
  std::set<std::pair<int, int>> seen;
  for (const auto& line : lines) {
    int thread = -1;
    int seq = -1;
    char payload_start = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), " INFO veltra::base line thread=%d seq=%d payload=%c", &thread, &seq,
                          &payload_start),
              3)
        << line.substr(0, 200);
    const std::string expected = fmt::format(" INFO veltra::base line thread={} seq={} payload=\"{}\"\n", thread, seq,
                                             std::string(static_cast<std::size_t>(payload_size(seq)), 'x'));
    ASSERT_EQ(line, expected) << line.substr(0, 200);
    seen.emplace(thread, seq);
  }
  EXPECT_EQ(seen.size(), lines.size());
}

TEST(LogProcess, ClosedOutputIsIgnored) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int fds[2];
    if (::pipe(fds) != 0) ::_exit(90);
    ::close(fds[0]);
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
    ::unsetenv("VELTRA_LOG");
    init_logging();
    errno = ENOENT;
    write(Level::info, "veltra", "nobody reads this");
    VELTRA_LOG_ERROR("veltra", "nor this");
    ::_exit(errno == ENOENT ? 7 : 8);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(exited_with(status), 7);
}

}  // namespace
}  // namespace veltra::base::log
