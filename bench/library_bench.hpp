// What the benchmarks of the libraries share: a steady clock and the seconds since a start, the
// median of repeated timings, and `check`, which ends the program with the failed step and its error
// (the program's own name first) so that a benchmark never prints figures for work that failed.
#pragma once

#include <errno.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "veltra/base/errors/result.hpp"

namespace veltra::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The value of `result`; on an error prints "<program>: <what> failed: <message>" and exits with 1.
template <class T>
T check(base::Result<T> result, const char* what) {
  if (!result) {
    fmt::print(stderr, "{}: {} failed: {}\n", program_invocation_short_name, what, result.error().message);
    std::exit(1);
  }
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// The middle value of `values` (the upper middle of an even count); `values` must not be empty.
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace veltra::bench
