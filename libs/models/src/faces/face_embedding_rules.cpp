// Validation, text form and normalisation of face vectors (see the header for the rules).
#include "veltra/models/faces/face_embedding_rules.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/json/json_writer.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::models {
namespace {

constexpr float kFloatEpsilon = std::numeric_limits<float>::epsilon();  // 2^-23
// How far a box may overrun the right or bottom edge of its frame (detector rounding).
constexpr double kMaxBoxEdge = 1.000001;

constexpr std::string_view kInvalidOccurrence = "invalid face occurrence fields";
constexpr std::string_view kInvalidVideoOccurrence = "invalid video face occurrence fields";

std::unexpected<base::Error> fail_face_db(std::string_view detail) { return base::fail(face_db_error(detail)); }

// The sum of the squares of `values`, accumulated in 32-bit floats from first to last.
float sum_of_squares(std::span<const float> values) {
  float sum = 0.0F;
  for (const float value : values) sum += value * value;
  return sum;
}

bool is_unit_fraction(double value) { return std::isfinite(value) && value >= 0.0 && value <= 1.0; }
bool is_box_extent(double value) { return std::isfinite(value) && value > 0.0 && value <= 1.0; }
bool is_finite_or_absent(const std::optional<double>& value) { return !value || std::isfinite(*value); }
bool is_positive_or_absent(const std::optional<std::int64_t>& value) { return !value || *value > 0; }

bool occurrence_fields_in_range(const FaceOccurrence& o) {
  if (o.video_id <= 0 || !is_positive_or_absent(o.shot_id) || !is_positive_or_absent(o.person_id)) return false;
  if (o.pts < 0 || o.timestamp_ms < 0) return false;
  if (!is_unit_fraction(o.bbox_x) || !is_unit_fraction(o.bbox_y)) return false;
  if (!is_box_extent(o.bbox_w) || !is_box_extent(o.bbox_h)) return false;
  if (o.bbox_x + o.bbox_w > kMaxBoxEdge || o.bbox_y + o.bbox_h > kMaxBoxEdge) return false;
  if (!is_unit_fraction(o.detection_score)) return false;
  if (o.face_quality && !is_unit_fraction(*o.face_quality)) return false;
  return is_finite_or_absent(o.yaw) && is_finite_or_absent(o.pitch) && is_finite_or_absent(o.roll);
}

}  // namespace

std::string face_db_error(std::string_view detail) {
  return base::translate_with_args("rust.face_db.error.operation_failed", std::nullopt, {{"error", detail}});
}

std::string text_or_unknown(const std::optional<std::string>& text) { return text ? *text : std::string("unknown"); }

base::Result<void> validate_face_embedding(std::span<const float> embedding) {
  if (embedding.empty() || embedding.size() > kMaxFaceEmbeddingDimension) {
    return fail_face_db(fmt::format("invalid face embedding dimension: {}", embedding.size()));
  }
  for (const float value : embedding) {
    if (!std::isfinite(value)) return fail_face_db("face embedding contains non-finite values");
  }
  if (!(sum_of_squares(embedding) > kFloatEpsilon)) return fail_face_db("face embedding cannot be a zero vector");
  return {};
}

base::Result<std::string> encode_face_embedding(std::span<const float> embedding) {
  if (auto valid = validate_face_embedding(embedding); !valid) return std::unexpected(valid.error());
  std::string text;
  text.reserve(embedding.size() * 12);
  base::JsonWriter writer(text);
  writer.begin_array();
  for (const float value : embedding) writer.number(value);
  writer.end_array();
  return text;
}

base::Result<void> normalize_face_centroid(std::span<float> values) {
  const float norm = std::sqrt(sum_of_squares(values));
  if (values.empty() || !std::isfinite(norm) || norm <= kFloatEpsilon) {
    return fail_face_db("cannot normalize an empty face centroid");
  }
  for (float& value : values) value /= norm;
  return {};
}

base::Result<void> validate_face_occurrence(const FaceOccurrence& occurrence) {
  if (!occurrence_fields_in_range(occurrence)) return fail_face_db(kInvalidOccurrence);
  return validate_face_embedding(occurrence.embedding);
}

base::Result<void> validate_video_face_occurrence(const VideoFaceOccurrence& occurrence) {
  // The row this face would become, with placeholder ids; the embedding is checked in place rather
  // than copied into the row.
  FaceOccurrence row;
  row.video_id = 1;
  row.shot_id = 1;
  row.pts = occurrence.pts;
  row.timestamp_ms = occurrence.timestamp_ms;
  row.bbox_x = occurrence.bbox_x;
  row.bbox_y = occurrence.bbox_y;
  row.bbox_w = occurrence.bbox_w;
  row.bbox_h = occurrence.bbox_h;
  row.detection_score = occurrence.detection_score;
  if (!occurrence_fields_in_range(row)) return fail_face_db(kInvalidOccurrence);
  if (auto valid = validate_face_embedding(occurrence.embedding); !valid) return valid;
  if (occurrence.shot_index < 0 || (occurrence.cluster_id && *occurrence.cluster_id < 0) ||
      base::trim_white_space(occurrence.thumbnail_path).empty()) {
    return fail_face_db(kInvalidVideoOccurrence);
  }
  return {};
}

}  // namespace veltra::models
