// The project space limit setting and the bytes a download reserves.
#include "veltra/core/project_space/space_limit.hpp"

#include <algorithm>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/core/config/config_store.hpp"

namespace veltra::core {

base::Result<std::uint64_t> parse_project_space_limit_gb(const std::optional<nlohmann::json>& value) {
  if (!value) return kDefaultProjectSpaceLimitBytes;
  std::optional<std::uint64_t> gigabytes;
  if (value->is_number_unsigned()) {
    gigabytes = value->get<std::uint64_t>();
  } else if (value->is_number_integer() && value->get<std::int64_t>() > 0) {
    gigabytes = static_cast<std::uint64_t>(value->get<std::int64_t>());
  }
  if (!gigabytes || *gigabytes < 1 || *gigabytes > kMaxProjectSpaceLimitGb) {
    return base::fail(base::translate("space.invalid_limit"));
  }
  return *gigabytes * kBytesPerProjectSpaceGb;
}

base::Result<std::uint64_t> read_project_space_limit() {
  auto stored = get_config_value(kProjectSpaceLimitKey);
  if (!stored) return std::unexpected(stored.error());
  return parse_project_space_limit_gb(*stored);
}

std::uint64_t download_space_needed(std::uint64_t limit, std::optional<std::uint64_t> expected_size,
                                    std::uint64_t already_present) {
  if (!expected_size) return std::min(limit / 100, kUnknownDownloadReserveCap);
  return *expected_size > already_present ? *expected_size - already_present : 0;
}

}  // namespace veltra::core
