// Conversions of stored shot rows (table `shots`) into the values that shot listings show: the list of
// face cluster ids kept as comma-separated text, and the listed index of a shot (chapter shots store
// the bitwise complement of their index). Pure functions.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace veltra::models {

// The pieces of `face_cluster_ids` (split at every ",") that read as signed 32-bit decimal integers (an
// optional "+" or "-" and digits only, no blanks), in order; other pieces, empty ones included, are
// dropped.
std::vector<std::int32_t> parse_face_cluster_ids(std::string_view face_cluster_ids);

// The listed index of a shot: the bitwise complement of a negative stored index when `segment_source`
// is exactly "chapter" (-1 becomes 0, -2 becomes 1); the stored index otherwise.
constexpr std::int64_t listed_shot_index(std::string_view segment_source, std::int64_t shot_index) {
  return segment_source == "chapter" && shot_index < 0 ? ~shot_index : shot_index;
}

}  // namespace veltra::models
