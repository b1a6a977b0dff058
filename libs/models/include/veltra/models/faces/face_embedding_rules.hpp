// The rules every face and person vector and every face row obeys before it is stored in a
// workspace's vector database, and the one error through which the face modules report a failure.
//
// Invariants:
//   - A face embedding has 1 to 65,536 elements (both inclusive), all finite, and is not the zero
//     vector: the sum of its squares, added up in 32-bit floats from the first element to the last,
//     is above the 32-bit float epsilon (2^-23).
//   - A face box is a fraction of the frame: left and top edges in 0..1, width and height in (0, 1],
//     and the box may overrun the right or bottom edge by at most 0.000001.
//   - Every failure is the localised `rust.face_db.error.operation_failed` text with the detail as
//     `{{error}}`, except the dimension mismatch of the store, which is its own message.
//
// Workload: pure functions on values in memory; a 512-element vector is checked in well under a
// microsecond. Nothing here touches a database or logs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"

namespace veltra::models {

// The face embedding model whose dimension the vector tables are (re)built for.
inline constexpr std::string_view kFaceEmbeddingModelName = "auraface-v1-f16";
// The longest face embedding accepted (inclusive).
inline constexpr std::size_t kMaxFaceEmbeddingDimension = 65'536;
// The detail of a 64-bit count or id that does not fit the narrower type it is handed on as.
inline constexpr std::string_view kOutOfRangeConversion = "out of range integral type conversion attempted";

// One detected face of a video as the face pass hands it over (box as fractions of the frame; `pts`
// in microseconds, `timestamp_ms` in milliseconds).
struct VideoFaceOccurrence {
  std::int64_t shot_index = 0;
  std::int64_t pts = 0;
  std::int64_t timestamp_ms = 0;
  double bbox_x = 0.0;
  double bbox_y = 0.0;
  double bbox_w = 0.0;
  double bbox_h = 0.0;
  double detection_score = 0.0;
  std::string thumbnail_path;
  std::optional<std::int64_t> cluster_id;
  std::vector<float> embedding;
  bool operator==(const VideoFaceOccurrence&) const = default;
};

// Every value of one `face_occurrences` row, with the face's embedding.
struct FaceOccurrence {
  std::int64_t video_id = 0;
  std::optional<std::int64_t> shot_id;
  std::optional<std::int64_t> person_id;
  std::int64_t pts = 0;
  std::int64_t timestamp_ms = 0;
  double bbox_x = 0.0;
  double bbox_y = 0.0;
  double bbox_w = 0.0;
  double bbox_h = 0.0;
  double detection_score = 0.0;
  std::optional<double> face_quality;
  std::optional<double> yaw;
  std::optional<double> pitch;
  std::optional<double> roll;
  std::vector<float> embedding;
  std::string thumbnail_path;
};

// The localised "Face vector database operation failed: <detail>" in the current language. Never fails.
std::string face_db_error(std::string_view detail);

// `text`, or "unknown" when absent.
std::string text_or_unknown(const std::optional<std::string>& text);

// Succeeds for a valid embedding (see the header). Errors through `face_db_error`, first failing rule
// wins: "invalid face embedding dimension: <N>", "face embedding contains non-finite values", "face
// embedding cannot be a zero vector".
base::Result<void> validate_face_embedding(std::span<const float> embedding);

// The embedding as compact JSON array text, each element in the shortest form that reads back as the
// same 32-bit float ("[0.25,-1.0]"). Errors: those of `validate_face_embedding`, unchanged.
base::Result<std::string> encode_face_embedding(std::span<const float> embedding);

// Scales `values` in place to unit Euclidean length (norm and division in 32-bit floats). Errors
// through `face_db_error` with "cannot normalize an empty face centroid", values untouched, when the
// vector is empty or its norm is not finite or at most 2^-23.
base::Result<void> normalize_face_centroid(std::span<float> values);

// Succeeds when every value of the row is in range (see the header): ids above 0, times not negative,
// box and scores finite fractions, pose angles finite. Errors through `face_db_error`: "invalid face
// occurrence fields", then the texts of `validate_face_embedding`.
base::Result<void> validate_face_occurrence(const FaceOccurrence& occurrence);

// The row rules of `validate_face_occurrence` (with placeholder ids), then: shot index and cluster id
// not negative and a thumbnail path that is not all Unicode white space, else "invalid video face
// occurrence fields" through `face_db_error`.
base::Result<void> validate_video_face_occurrence(const VideoFaceOccurrence& occurrence);

}  // namespace veltra::models
