// The execution log of workflow runs: the lines of each life cycle, the run numbers, the millisecond
// fields and the level filter, written to a recording sink under a test clock.
#include "veltra/core/task_execution/execution_log.hpp"

#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/time/clock.hpp"

namespace veltra::core {
namespace {

using base::log::Level;
using namespace std::chrono_literals;

class RecordingSink final : public ExecutionLogSink {
 public:
  explicit RecordingSink(Level least = Level::info) : least_(least) {}
  bool enabled(Level level) const override { return level >= least_; }
  void write(Level level, std::string_view line) const override {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(line)});
  }
  struct Line {
    Level level;
    std::string text;
  };
  std::vector<Line> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  Level least_;
  mutable std::mutex mutex_;
  mutable std::vector<Line> lines_;
};

std::string line(std::uint64_t run, std::string_view workflow, std::int32_t workspace, std::string_view stage,
                 std::uint64_t elapsed, std::uint64_t stage_ms, std::string_view detail) {
  return format_execution_log_line(run, workflow, workspace, stage, elapsed, stage_ms, detail);
}

class ExecutionLogTest : public ::testing::Test {
 protected:
  base::TestClock clock_;
  base::ScopedClock scoped_{clock_};
};

TEST_F(ExecutionLogTest, ACompletedRunWritesStartedStageAndCompletedLines) {
  RecordingSink sink;
  std::uint64_t run = 0;
  {
    ExecutionLog log = ExecutionLog::start("transcription_remote", 7, sink);
    run = log.run();
    clock_.advance(1500ms);
    log.stage("upload");
    clock_.advance(250ms);
    log.log_state("segments={} words={}", 12, 340);
    log.complete();
  }
  const std::vector<std::string> expected = {
      line(run, "transcription_remote", 7, "prepare", 0, 0, "state=started"),
      line(run, "transcription_remote", 7, "prepare", 1500, 1500, "state=stage_completed"),
      line(run, "transcription_remote", 7, "upload", 1500, 0, "state=started"),
      line(run, "transcription_remote", 7, "upload", 1750, 250, "segments=12 words=340"),
      line(run, "transcription_remote", 7, "upload", 1750, 250, "state=completed"),
  };
  const auto lines = sink.lines();
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].text, expected[i]) << i;
    EXPECT_EQ(lines[i].level, Level::info) << i;
  }
  EXPECT_EQ(expected[0], fmt::format("[workflow] run={} workflow=transcription_remote workspace=7 stage=prepare "
                                     "elapsed_ms=0 stage_ms=0 state=started",
                                     run));
}

TEST_F(ExecutionLogTest, ARunDroppedBeforeCompletionWritesAnInterruptedWarningWithItsStage) {
  RecordingSink sink;
  std::uint64_t run = 0;
  auto failing_workflow = [&]() -> bool {
    ExecutionLog log = ExecutionLog::start("summary", -3, sink);
    run = log.run();
    log.stage("cache_lookup");
    clock_.advance(40ms);
    return false;  // an early error return
  };
  EXPECT_FALSE(failing_workflow());
  const auto lines = sink.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back().level, Level::warn);
  EXPECT_EQ(lines.back().text, line(run, "summary", -3, "cache_lookup", 40, 40, "state=interrupted"));
  EXPECT_NE(lines.front().text.find(" workspace=-3 "), std::string::npos);
}

TEST_F(ExecutionLogTest, WithWarningsOnlyACompletedRunIsSilentAndAnInterruptedOneWritesOneLine) {
  RecordingSink sink(Level::warn);
  {
    ExecutionLog completed = ExecutionLog::start("local", 1, sink);
    completed.stage("inference");
    completed.log_state("detail");
    completed.complete();
  }
  EXPECT_TRUE(sink.lines().empty());
  std::uint64_t run = 0;
  {
    ExecutionLog interrupted = ExecutionLog::start("local", 1, sink);
    run = interrupted.run();
    interrupted.stage("inference");
  }
  const auto lines = sink.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, Level::warn);
  EXPECT_EQ(lines[0].text, line(run, "local", 1, "inference", 0, 0, "state=interrupted"));
}

TEST_F(ExecutionLogTest, AMovedLogWritesItsEndOnceAndASecondCompleteWritesASecondLine) {
  RecordingSink sink;
  {
    std::optional<ExecutionLog> holder;
    {
      ExecutionLog log = ExecutionLog::start("move", 2, sink);
      holder.emplace(std::move(log));
    }
    EXPECT_EQ(sink.lines().size(), 1u) << "the moved-from log must not write an interrupted line";
  }
  ASSERT_EQ(sink.lines().size(), 2u);
  EXPECT_NE(sink.lines()[1].text.find("state=interrupted"), std::string::npos);

  RecordingSink twice;
  {
    ExecutionLog log = ExecutionLog::start("again", 2, twice);
    log.complete();
    log.complete();
  }
  const auto lines = twice.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].text.find("state=completed"), std::string::npos);
  EXPECT_NE(lines[2].text.find("state=completed"), std::string::npos);
}

TEST_F(ExecutionLogTest, RunsAreNumberedInStartOrderAndConcurrentRunsGetDistinctNumbers) {
  RecordingSink sink;
  ExecutionLog first = ExecutionLog::start("a", 1, sink);
  ExecutionLog second = ExecutionLog::start("b", 1, sink);
  EXPECT_GE(first.run(), 1u);
  EXPECT_EQ(second.run(), first.run() + 1);
  first.complete();
  second.complete();

  constexpr int kThreads = 8;
  constexpr int kRunsPerThread = 50;
  std::mutex mutex;
  std::set<std::uint64_t> numbers;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRunsPerThread; ++i) {
        ExecutionLog log = ExecutionLog::start("parallel", 0, sink);
        log.complete();
        std::lock_guard lock(mutex);
        numbers.insert(log.run());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kThreads * kRunsPerThread));
  EXPECT_GT(*numbers.begin(), second.run());
}

TEST(ExecutionLogMilliseconds, WholeMillisecondsDropTheRemainder) {
  struct Case {
    std::chrono::nanoseconds duration;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {0ns, 0},
      {999'999ns, 0},
      {1'000'000ns, 1},
      {std::chrono::minutes(1) + 2999900us, 62999},  // 1 min 2.9999 s
      {std::chrono::hours(24 * 400), 34'560'000'000u},
      {-5ms, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(whole_milliseconds(c.duration), c.expected) << c.duration.count();
}

}  // namespace
}  // namespace veltra::core
