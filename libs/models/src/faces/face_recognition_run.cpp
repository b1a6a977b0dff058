// Keyframe positions and the face recognition run of one video (see the header).
#include "veltra/models/faces/face_recognition_run.hpp"

#include <string>
#include <utility>

#include "veltra/models/faces/face_store.hpp"
#include "veltra/models/shots/video_shot_store.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kKeyframePositionsSql =
    "SELECT shots.shot_index, keyframes.pts, keyframes.timestamp_ms FROM shots "
    "INNER JOIN keyframes ON keyframes.shot_id = shots.id WHERE shots.video_id = ? "
    "ORDER BY shots.shot_index, keyframes.timestamp_ms, keyframes.id";

// The shot records' error, "Failed to persist video shot vectors: <detail>".
std::unexpected<base::Error> fail_keyframe_positions(std::string_view detail) {
  return base::fail(persist_video_vectors_error(detail));
}

base::Result<VideoKeyframePosition> read_keyframe_position(const base::Row& row) {
  auto columns = row.columns<std::int64_t, std::int64_t, std::int64_t>();
  if (!columns) return std::unexpected(columns.error());
  auto [shot_index, pts, timestamp_ms] = *columns;
  return VideoKeyframePosition{shot_index, pts, timestamp_ms};
}

}  // namespace

base::Result<std::vector<VideoKeyframePosition>> list_video_keyframe_positions(base::Connection& connection,
                                                                               std::int64_t video_id) {
  if (video_id <= 0) return fail_keyframe_positions("video_id must be greater than zero");
  auto statement = connection.prepare(kKeyframePositionsSql);
  if (!statement) return fail_keyframe_positions(statement.error().message);
  auto positions = statement->bind_all(video_id).fetch_all(read_keyframe_position);
  if (!positions) return fail_keyframe_positions(positions.error().message);
  return std::move(*positions);
}

base::Result<VideoFaceRecognitionCounts> recognize_video_faces(base::Connection& connection, std::int64_t video_id,
                                                               const VideoFacePassRunner& face_pass) {
  auto keyframes = list_video_keyframe_positions(connection, video_id);
  if (!keyframes) return std::unexpected(keyframes.error());
  auto pass = face_pass(*keyframes);
  if (!pass) return std::unexpected(pass.error());
  auto stored = replace_video_face_index(connection, video_id, pass->occurrences);
  if (!stored) return std::unexpected(stored.error());
  return VideoFaceRecognitionCounts{static_cast<std::uint64_t>(pass->occurrences.size()), pass->cluster_count};
}

}  // namespace veltra::models
