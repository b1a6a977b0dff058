// Face cluster ids of a stored shot row.
#include "veltra/models/workspaces/shot_rows.hpp"

#include <charconv>

namespace veltra::models {

namespace {

bool is_decimal_integer(std::string_view piece, std::int32_t& out) {
  std::string_view digits = piece;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  // from_chars takes a leading '-' but not '+'.
  std::string_view number = piece.front() == '+' ? piece.substr(1) : piece;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), out);
  return error == std::errc{} && end == number.data() + number.size();
}

}  // namespace

std::vector<std::int32_t> parse_face_cluster_ids(std::string_view face_cluster_ids) {
  std::vector<std::int32_t> ids;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = face_cluster_ids.find(',', start);
    const std::string_view piece = face_cluster_ids.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    std::int32_t id = 0;
    if (is_decimal_integer(piece, id)) ids.push_back(id);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return ids;
}

}  // namespace veltra::models
