// The process's clock and the test clock.
#include "veltra/base/time/clock.hpp"

namespace veltra::base {
namespace {

using std::chrono::duration_cast;
using std::chrono::nanoseconds;
using std::chrono::steady_clock;
using std::chrono::system_clock;

const RealClock real_clock;
// The clock installed by the innermost live ScopedClock; null for the real clock.
std::atomic<const Clock*> installed_clock{nullptr};

std::int64_t ticks(nanoseconds value) { return value.count(); }

}  // namespace

TestClock::TestClock(system_clock::time_point wall_start, steady_clock::time_point monotonic_start)
    : wall_ns_(ticks(duration_cast<nanoseconds>(wall_start.time_since_epoch()))),
      monotonic_ns_(ticks(duration_cast<nanoseconds>(monotonic_start.time_since_epoch()))) {}

system_clock::time_point TestClock::wall_now() const {
  return system_clock::time_point(duration_cast<system_clock::duration>(nanoseconds(wall_ns_.load())));
}

steady_clock::time_point TestClock::monotonic_now() const {
  return steady_clock::time_point(duration_cast<steady_clock::duration>(nanoseconds(monotonic_ns_.load())));
}

void TestClock::advance(nanoseconds step) {
  if (step < nanoseconds::zero()) return;
  wall_ns_ += ticks(step);
  monotonic_ns_ += ticks(step);
}

void TestClock::set_wall_time(system_clock::time_point when) {
  wall_ns_ = ticks(duration_cast<nanoseconds>(when.time_since_epoch()));
}

const Clock& process_clock() {
  const Clock* clock = installed_clock.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : real_clock;
}

std::int64_t unix_timestamp_secs() {
  const auto seconds = duration_cast<std::chrono::seconds>(process_clock().wall_now().time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

std::int64_t unix_timestamp_millis() {
  const auto millis = duration_cast<std::chrono::milliseconds>(process_clock().wall_now().time_since_epoch()).count();
  return millis < 0 ? 0 : static_cast<std::int64_t>(millis);
}

ScopedClock::ScopedClock(const Clock& clock)
    : previous_(installed_clock.exchange(&clock, std::memory_order_acq_rel)) {}

ScopedClock::~ScopedClock() { installed_clock.store(previous_, std::memory_order_release); }

}  // namespace veltra::base
