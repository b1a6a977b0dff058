// The process's clock: where code that stamps, ages or times things reads the current time, so that a
// test can stand still, jump ahead a week or run a timeout without waiting for it.
//
// A `Clock` gives two times: the wall-clock time (`std::chrono::system_clock`: timestamps in logs and
// reports, "older than N days") and the monotonic time (`std::chrono::steady_clock`: durations,
// deadlines). Code that must be testable takes a `const Clock&` or reads `process_clock()`; the
// process's clock is the real one unless a `ScopedClock` installs another.
//
// Invariants: the real clock has no state; a `TestClock` moves only when told to, and its monotonic
// time never goes back. Reading `process_clock()` costs one atomic load, cheap enough for every log
// line. Waiting on the operating system (poll timeouts, condition variables) keeps using real time:
// the seam is for reading the time, not for sleeping.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace veltra::base {

class Clock {
 public:
  virtual ~Clock() = default;

  // The wall-clock time; it may jump when the system's time is set.
  virtual std::chrono::system_clock::time_point wall_now() const = 0;
  // The monotonic time: only differences between two readings mean anything.
  virtual std::chrono::steady_clock::time_point monotonic_now() const = 0;
};

// The system's clocks. Stateless; one instance serves the whole process.
class RealClock final : public Clock {
 public:
  std::chrono::system_clock::time_point wall_now() const override { return std::chrono::system_clock::now(); }
  std::chrono::steady_clock::time_point monotonic_now() const override { return std::chrono::steady_clock::now(); }
};

// A clock that moves only when a test says so. Both times start where the constructor puts them (by
// default 2024-01-01 00:00:00 UTC and the steady clock's epoch). Thread-safe: one thread may advance
// it while others read it.
class TestClock final : public Clock {
 public:
  static constexpr std::chrono::system_clock::time_point kDefaultWallStart{std::chrono::seconds(1'704'067'200)};

  explicit TestClock(std::chrono::system_clock::time_point wall_start = kDefaultWallStart,
                     std::chrono::steady_clock::time_point monotonic_start = {});

  std::chrono::system_clock::time_point wall_now() const override;
  std::chrono::steady_clock::time_point monotonic_now() const override;

  // Moves both times forward by `step`, which must not be negative (a negative step is ignored).
  void advance(std::chrono::nanoseconds step);
  // Sets the wall-clock time alone, as when the system's time is changed: it may go back. The
  // monotonic time does not move.
  void set_wall_time(std::chrono::system_clock::time_point when);

 private:
  std::atomic<std::int64_t> wall_ns_;
  std::atomic<std::int64_t> monotonic_ns_;
};

// The process's clock: the one installed by the innermost live `ScopedClock`, else the real clock.
const Clock& process_clock();

// The process clock's wall time as whole seconds / milliseconds since 1970-01-01 UTC; 0 for a clock
// set before 1970.
std::int64_t unix_timestamp_secs();
std::int64_t unix_timestamp_millis();

// Installs `clock` as the process's clock for its lifetime, restoring the previous one after; scopes
// nest. `clock` must outlive the scope. Installing and removing are atomic, but a thread that read the
// clock just before the scope ended may still hold it: install before starting the threads that read
// it and remove after they stopped.
class ScopedClock {
 public:
  explicit ScopedClock(const Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  const Clock* previous_;
};

}  // namespace veltra::base
