// Time texts of export stretches.
#include "veltra/core/export/export_records.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "veltra/base/text/text.hpp"

namespace veltra::core {
namespace {

// A plain decimal number: digits with at most one point and at least one digit; no sign, no exponent.
// A part is read as written; the sign of the whole time is refused too (a time is never negative).
std::optional<double> decimal_number(std::string_view part) {
  part = base::trim_ascii_space(part);
  if (part.empty()) return std::nullopt;
  bool point = false;
  bool digit = false;
  for (char c : part) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc{} || end != part.data() + part.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> parse_export_segment_time(std::string_view text) {
  text = base::trim_ascii_space(text);
  if (text.empty()) return std::nullopt;
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = text.find(':', from);
    parts.push_back(text.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from));
    if (colon == std::string_view::npos) break;
    from = colon + 1;
  }
  if (parts.size() > 3 || parts.size() == 0) return std::nullopt;
  double value = 0.0;
  for (std::string_view part : parts) {
    const auto number = decimal_number(part);
    if (!number) return std::nullopt;
    value = parts.size() == 1 ? *number : value * 60.0 + *number;
  }
  if (!std::isfinite(value) || value < 0.0) return std::nullopt;
  return value;
}

}  // namespace veltra::core

VELTRA_INSTANTIATE_ENUMERATION(veltra::core::ExportMode)
VELTRA_INSTANTIATE_RECORD(veltra::core::ExportSegmentInput)
VELTRA_INSTANTIATE_RECORD(veltra::core::ExportMediaRequest)
VELTRA_INSTANTIATE_RECORD(veltra::core::ExportTimelineRequest)
VELTRA_INSTANTIATE_RECORD(veltra::core::ExportShotInput)
VELTRA_INSTANTIATE_RECORD(veltra::core::ExportShotsRequest)
VELTRA_INSTANTIATE_RECORD(veltra::core::ExportMediaResult)
VELTRA_INSTANTIATE_RECORD(veltra::core::ExportShotsResult)
VELTRA_INSTANTIATE_RECORD(veltra::core::ExportTimelineResult)
