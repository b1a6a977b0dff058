// The project space limit: how many bytes the application may manage inside one workspace, set by
// the user as `settings.project_space_limit_gb`, a whole number of gigabytes of 1,000,000,000 bytes.
//
// Invariants: accepted values are the JSON integers 1 to 9,000,000 (so the limit in bytes stays below
// 2^63); a float such as 200.0, zero, a negative number, a string, a boolean, null, an array or an
// object is refused with the `space.invalid_limit` message. An absent key means 200 GB.
#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "veltra/base/errors/result.hpp"

namespace veltra::core {

inline constexpr std::uint64_t kBytesPerProjectSpaceGb = 1'000'000'000;
inline constexpr std::uint64_t kDefaultProjectSpaceLimitBytes = 200 * kBytesPerProjectSpaceGb;
inline constexpr std::uint64_t kMaxProjectSpaceLimitGb = 9'000'000;
// The most a download without a known size reserves: 64 MiB.
inline constexpr std::uint64_t kUnknownDownloadReserveCap = 67'108'864;

// The limit in bytes for the stored value (nullopt: the key is absent). Error: the localised
// `space.invalid_limit` message.
base::Result<std::uint64_t> parse_project_space_limit_gb(const std::optional<nlohmann::json>& value);

// The configured limit in bytes. Errors: the configuration store's read error unchanged, or the
// `space.invalid_limit` message.
base::Result<std::uint64_t> read_project_space_limit();

// The bytes a download must reserve: with a known expected size, what the target does not hold yet
// (`already_present` bytes, 0 when it holds at least the expected size); without one, 1 % of the
// limit and at most 64 MiB.
std::uint64_t download_space_needed(std::uint64_t limit, std::optional<std::uint64_t> expected_size,
                                    std::uint64_t already_present);

}  // namespace veltra::core
