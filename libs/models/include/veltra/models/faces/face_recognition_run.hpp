// The records side of re-detecting the faces of one indexed video: reading where its keyframes are,
// handing them to the face pass, and storing what the pass found as the video's new face index.
//
// Invariants:
//   - Keyframes are handed to the face pass by shot index, then time, then keyframe id; shots without
//     keyframes contribute nothing, chapter and scene shots alike.
//   - The face pass (frame extraction, detection, embedding, clustering: the inference engine's work)
//     is injected by the caller with all its inputs bound; this module never runs it twice and never
//     changes the face tables before it succeeded.
//   - Errors pass through unchanged: the keyframe query's `rust.index.error.persist_video_vectors_failed`
//     text, the face pass's own text, and the face store's texts.
//
// Workload: one run per face recognition task; a video has tens to a few thousand keyframes and a few
// hundred faces. The run uses the connection it is given, one step after the other.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/faces/face_embedding_rules.hpp"

namespace veltra::models {

// One keyframe of a video: its shot's index, its position in microseconds and in milliseconds.
struct VideoKeyframePosition {
  std::int64_t shot_index = 0;
  std::int64_t pts = 0;
  std::int64_t timestamp_ms = 0;
  bool operator==(const VideoKeyframePosition&) const = default;
};

// What the face pass found: the faces in the order it found them and the number of clusters.
struct VideoFacePass {
  std::vector<VideoFaceOccurrence> occurrences;
  std::uint64_t cluster_count = 0;
};

// The face pass over the keyframes given, with its other inputs (media file, ffmpeg program, face
// directory, detection options) bound by the caller. Errors: its own text.
using VideoFacePassRunner = std::function<base::Result<VideoFacePass>(std::span<const VideoKeyframePosition>)>;

// The outcome of a run: faces stored and clusters the pass reported.
struct VideoFaceRecognitionCounts {
  std::uint64_t face_count = 0;
  std::uint64_t cluster_count = 0;
  bool operator==(const VideoFaceRecognitionCounts&) const = default;
};

// The keyframes of every shot of `video_id`, in the order of the header. Errors: the localised
// `rust.index.error.persist_video_vectors_failed` with "video_id must be greater than zero" (no query
// runs) or SQLite's text.
base::Result<std::vector<VideoKeyframePosition>> list_video_keyframe_positions(base::Connection& connection,
                                                                               std::int64_t video_id);

// Lists the video's keyframes, runs `face_pass` over them and replaces the video's face index with the
// faces it returns (`replace_video_face_index`). Returns the number of faces the pass returned and its
// cluster count. Errors: those of the three steps, unchanged; a failure before the replacement leaves
// the face tables untouched.
base::Result<VideoFaceRecognitionCounts> recognize_video_faces(base::Connection& connection, std::int64_t video_id,
                                                               const VideoFacePassRunner& face_pass);

}  // namespace veltra::models
