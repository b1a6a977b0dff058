// The process clock: the real clock by default, a test clock while a scope installs one.
#include "veltra/base/time/clock.hpp"

#include <thread>
#include <vector>

#include <gtest/gtest.h>
namespace veltra::base {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(ProcessClock, IsTheRealClockUnlessAScopeInstallsAnother) {
  const auto before = system_clock::now();
  const auto read = process_clock().wall_now();
  EXPECT_GE(read, before);
  EXPECT_LE(read, system_clock::now());
  const auto monotonic = process_clock().monotonic_now();
  EXPECT_LE(monotonic, steady_clock::now());

  TestClock outer(sys_days{year{2030} / 5 / 6});
  TestClock inner(sys_days{year{1999} / 12 / 31});
  {
    ScopedClock outer_scope(outer);
    EXPECT_EQ(process_clock().wall_now(), outer.wall_now());
    {
      ScopedClock inner_scope(inner);
      EXPECT_EQ(&process_clock(), &inner);
    }
    EXPECT_EQ(&process_clock(), &outer);
  }
  EXPECT_NE(&process_clock(), &outer);
  EXPECT_GE(process_clock().wall_now(), before) << "the real clock is back";
}

TEST(TestClockTime, MovesOnlyWhenToldAndItsMonotonicTimeNeverGoesBack) {
  TestClock clock(sys_days{year{2024} / 2 / 28} + 23h, steady_clock::time_point(10s));
  EXPECT_EQ(clock.wall_now(), sys_days{year{2024} / 2 / 28} + 23h);
  EXPECT_EQ(clock.monotonic_now(), steady_clock::time_point(10s));

  clock.advance(days(7) + 1500ms);
  EXPECT_EQ(clock.wall_now(), sys_days{year{2024} / 3 / 6} + 23h + 1500ms);
  EXPECT_EQ(clock.monotonic_now(), steady_clock::time_point(10s + days(7) + 1500ms));

  // The wall time may be set back, as the system's can; the monotonic time stays where it was.
  clock.set_wall_time(sys_days{year{2020} / 1 / 1});
  EXPECT_EQ(clock.wall_now(), sys_days{year{2020} / 1 / 1});
  EXPECT_EQ(clock.monotonic_now(), steady_clock::time_point(10s + days(7) + 1500ms));
  clock.advance(-5s);
  EXPECT_EQ(clock.monotonic_now(), steady_clock::time_point(10s + days(7) + 1500ms)) << "a negative step is ignored";

  EXPECT_EQ(TestClock().wall_now(), sys_days{year{2024} / 1 / 1});
}

TEST(TestClockTime, AdvancesFromManyThreadsWithoutLosingSteps) {
  TestClock clock;
  const auto start = clock.monotonic_now();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&clock] {
      for (int i = 0; i < 1000; ++i) clock.advance(1ms);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(clock.monotonic_now() - start, 8000ms);
  EXPECT_EQ(clock.wall_now(), TestClock::kDefaultWallStart + 8000ms);
}

}  // namespace
}  // namespace veltra::base
