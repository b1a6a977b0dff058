// Readers of request arguments (see request_args.hpp).
#include "request_args.hpp"

#include <cfloat>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine_error.hpp"

namespace tessary {
namespace {

std::int64_t to_integer(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    return value.get<std::int64_t>();
  }
  if (value.is_number_unsigned()) {
    const auto unsigned_value = value.get<std::uint64_t>();
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return unsigned_value > max ? std::numeric_limits<std::int64_t>::max()
                                : static_cast<std::int64_t>(unsigned_value);
  }
  if (value.is_number_float()) {
    const double truncated = std::trunc(value.get<double>());
    if (truncated >= 9.2233720368547758e18) {
      return std::numeric_limits<std::int64_t>::max();
    }
    if (truncated <= -9.2233720368547758e18) {
      return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(truncated);
  }
  // Booleans count as 0 or 1; any other type fails with the reader's type error.
  return value.get<std::int64_t>();
}

bool to_flag(const Json& value) {
  if (value.is_number()) {
    return value.get<double>() != 0.0;
  }
  return value.get<bool>();
}

}  // namespace

std::string required_string(const Json& request, const char* key) {
  return request.at(key).get<std::string>();
}

std::string string_or(const Json& request, const char* key, const std::string& fallback) {
  const auto found = request.find(key);
  return found == request.end() ? fallback : found->get<std::string>();
}

std::int64_t integer_or(const Json& request, const char* key, std::int64_t fallback) {
  const auto found = request.find(key);
  return found == request.end() ? fallback : to_integer(*found);
}

double required_number(const Json& request, const char* key) {
  return request.at(key).get<double>();
}

double number_or(const Json& request, const char* key, double fallback) {
  const auto found = request.find(key);
  return found == request.end() ? fallback : found->get<double>();
}

bool required_flag(const Json& request, const char* key) { return to_flag(request.at(key)); }

bool flag_or(const Json& request, const char* key, bool fallback) {
  const auto found = request.find(key);
  return found == request.end() ? fallback : to_flag(*found);
}

std::filesystem::path require_model_file(const Json& request, const char* key) {
  const std::string text = request.at(key).get<std::string>();
  const std::filesystem::path path(text);
  if (text.find('\0') != std::string::npos || text.empty() || !std::filesystem::is_regular_file(path)) {
    fail(std::string("file_not_found:") + key);
  }
  return path;
}

std::vector<float> request_pcm(const Json& request, Payload& payload) {
  std::vector<float> samples;
  if (payload) {
    samples = std::move(*payload);
    payload.reset();
  } else {
    const Json& values = request.at("pcm");
    if (!values.is_array()) {
      (void)values.get<std::vector<double>>();  // throws the reader's "type must be array" error
    }
    samples.reserve(values.size());
    for (const Json& value : values) {
      const double number = value.get<double>();
      // A value beyond the float range would not survive the conversion: it is refused like a
      // non-finite sample.
      if (!std::isfinite(number) || std::fabs(number) > FLT_MAX) {
        fail("invalid_pcm");
      }
      samples.push_back(static_cast<float>(number));
    }
  }
  if (samples.empty() || samples.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    fail("invalid_pcm");
  }
  require_finite_pcm(samples);
  return samples;
}

void require_finite_pcm(std::span<const float> samples) {
  for (const float sample : samples) {
    if (!std::isfinite(sample)) {
      fail("invalid_pcm");
    }
  }
}

}  // namespace tessary
