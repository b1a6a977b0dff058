// The visual segmentation of a workspace's videos in its vector database (`vec.sqlite`): shots (time
// ranges with the source that cut them, a highlight flag and visual-understanding fields), keyframes
// (sampled frames of a shot with a thumbnail) and one vector per keyframe in `keyframe_embeddings`
// (2,048 floats) or `keyframe_embeddings_gemma` (256 floats), keyed by rowid = `keyframes.id`.
//
// Invariants:
//   - `video_id` is the media file id of the workspace database, a separate file: a soft reference.
//   - A video's non-chapter shots, their keyframes and keyframe vectors are replaced as a whole, in one
//     transaction; chapter shots (`segment_source` "chapter", negative `shot_index`, written by the
//     chapter frame index) are never deleted or changed by a replacement.
//   - A keyframe's vector goes to the table of its length; the two spaces are never compared. Vectors
//     are stored as little-endian float32 blobs; their length and finiteness are checked before any
//     statement runs.
//   - Every failure is `persist_video_vectors_error` (localised "Failed to persist video shot vectors:
//     {{error}}") except the highlight refusals (`rust.video_shots.error.*`) and the unchanged texts of
//     the vector extension's registration and of database preparation. Nothing is logged.
//   - Highlighting is all or nothing: an id that is not a shot of the video rolls every change back.
//
// Workload: a replacement writes a few hundred to a few thousand shots, keyframes and vectors in one
// transaction on the caller's connection, with the connection's cached statements. Listing, marking and
// the two searches (one video's shots; the keyframes of several videos) open their own connection on the
// file and drop it before they return. Operations that touch vectors raise the page cache while they
// run (sqlite-vec reaches a vector through its chunk blob's overflow pages).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// Lengths of the two keyframe vector spaces.
inline constexpr std::size_t keyframe_embedding_dimension = 2048;
inline constexpr std::size_t keyframe_gemma_embedding_dimension = 256;

// One shot given to `replace_video_shots`.
struct VideoShotInput {
  std::string segment_source;   // "scene", "vad", "forced" or "transcript"
  std::int64_t shot_index = 0;  // 0 or more, unique within one call
  std::int64_t start_pts = 0;   // 0 or more, below end_pts
  std::int64_t end_pts = 0;
  std::int64_t start_ms = 0;  // 0 or more, at most end_ms
  std::int64_t end_ms = 0;
};

// One keyframe given to `replace_video_shots`.
struct VideoKeyframeInput {
  std::string sample_position;
  std::string thumbnail_path;    // not blank
  std::vector<float> embedding;  // 256 or 2,048 finite values; empty only for a transcript shot's frame
  std::int64_t shot_index = 0;   // the shot_index of one of the call's shots
  std::int64_t pts = 0;          // microseconds, 0 or more
  std::int64_t timestamp_ms = 0;
};

// One shot as the listing and the search read it back.
struct VideoShotRecord {
  std::int64_t id = 0;
  // The stored index, except a chapter shot's negative index, which is listed as its complement.
  std::int64_t shot_index = 0;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::optional<std::string> asr_text;
  bool is_highlighted = false;
  std::string segment_source;
  std::optional<std::string> summary;
  std::optional<std::string> scene_primary;
  std::optional<std::string> primary_subject_type;
  std::optional<std::string> primary_action;
  std::optional<std::string> primary_emotion;
  std::int64_t people_count = 0;  // a stored NULL reads as 0
  std::optional<std::string> shot_size;
  std::optional<std::string> ocr_text;
  std::optional<std::string> schema_version;
  std::optional<std::string> visual_model;
  // The preferred keyframe's thumbnail: "middle", then "start", then any other position, earliest first.
  std::optional<std::string> thumbnail_path;
  std::vector<std::int32_t> face_cluster_ids;  // distinct clusters of the shot's faces
  bool operator==(const VideoShotRecord&) const = default;
};

// The thumbnails of one shot, for the visual-understanding pass.
struct ShotThumbnailGroup {
  std::int64_t shot_id = 0;
  std::int64_t shot_index = 0;  // as stored (chapter shots negative)
  std::vector<std::string> thumbnail_paths;
  bool operator==(const ShotThumbnailGroup&) const = default;
};

// New spoken text for the transcript shot cut from one transcript segment.
struct ShotAsrTextUpdate {
  std::int64_t segment_id = 0;
  std::string text;
};

// The visual-understanding fields of one described shot.
struct ShotUnderstandingUpdate {
  std::string summary;
  std::string scene_primary;
  std::string primary_action;
  std::string shot_size;
  std::string ocr_text;
  std::string schema_version;
  std::string visual_model;
  std::int64_t shot_id = 0;
};

// The middle-sample thumbnail of a shot.
struct ShotMiddleThumbnail {
  std::int64_t shot_id = 0;
  std::string thumbnail_path;
  bool operator==(const ShotMiddleThumbnail&) const = default;
};

// One keyframe found by the visual search of a workspace's videos.
struct KeyframeSearchHit {
  std::int64_t keyframe_id = 0;
  std::int64_t video_id = 0;
  std::int64_t timestamp_ms = 0;
  std::string thumbnail_path;
  std::string shot_summary;  // empty when the shot has none
  bool operator==(const KeyframeSearchHit&) const = default;
};

// Largest cosine distance of a keyframe that the visual search keeps.
inline constexpr double keyframe_search_max_distance = 0.6;

// Recomputes the centroid of one person after their faces changed; called on the replacement's
// connection after its commit. Returns the refresh's own error text.
using PersonEmbeddingRefresh = std::function<base::Result<void>(base::Connection&, std::int64_t person_id)>;

// The localised "Failed to persist video shot vectors: <detail>" in the current language.
std::string persist_video_vectors_error(std::string_view detail);

// Checks a replacement's input without touching a database. Fails with `persist_video_vectors_error`
// and the first of "video_id must be greater than zero", "invalid or duplicate shot <index> for video
// <id>", "invalid keyframe for shot <index> in video <id>: embedding dimensions=<n>".
base::Result<void> validate_video_vectors(std::int64_t video_id, std::span<const VideoShotInput> shots,
                                          std::span<const VideoKeyframeInput> keyframes);

// Replaces the non-chapter shots of `video_id` with `shots` and `keyframes` (with their vectors), and
// removes the video's face vectors and clusters, in one transaction; then calls `refresh_person` for
// every person that had faces in the video, in the order read. Returns (shot count, keyframe count).
// Errors: the validation's; `persist_video_vectors_error` with SQLite's message (everything rolled back);
// the first refresh's own text (the replacement stays committed, later persons are not refreshed).
base::Result<std::pair<std::uint64_t, std::uint64_t>> replace_video_shots(base::Connection& connection,
                                                                          std::int64_t video_id,
                                                                          std::span<const VideoShotInput> shots,
                                                                          std::span<const VideoKeyframeInput> keyframes,
                                                                          const PersonEmbeddingRefresh& refresh_person);

// Sets `asr_text` of the video's transcript shot whose keyframe is at "transcript-<segment id>", for
// each update in order, in one transaction; an update that matches no shot changes nothing. Errors:
// `persist_video_vectors_error` with SQLite's message (nothing kept).
base::Result<void> update_shot_asr_text(base::Connection& connection, std::int64_t video_id,
                                        std::span<const ShotAsrTextUpdate> updates);

// Every shot of the video by stored `shot_index` (chapter shots first), each with its non-blank
// thumbnail paths by keyframe `timestamp_ms`, then id. Errors: `persist_video_vectors_error` with
// "video_id must be greater than zero" or SQLite's message.
base::Result<std::vector<ShotThumbnailGroup>> list_video_shot_thumbnails(base::Connection& connection,
                                                                         std::int64_t video_id);

// The non-blank thumbnails of the video's "middle" keyframes by shot id, `timestamp_ms`, then id (a shot
// may appear more than once; the first is its middle frame). Errors: `persist_video_vectors_error` with
// "video_id must be greater than zero" or SQLite's message.
base::Result<std::vector<ShotMiddleThumbnail>> list_middle_keyframe_thumbnails(base::Connection& connection,
                                                                               std::int64_t video_id);

// Stores the understanding fields of shot `update.shot_id` of `video_id`, leaving
// `primary_subject_type`, `primary_emotion` and `people_count` as they are. Errors:
// `persist_video_vectors_error` with "video_id and shot_id must be greater than zero", SQLite's message,
// or "shot <id> does not belong to video <id>" when no row (or more than one) changed.
base::Result<void> update_shot_understanding(base::Connection& connection, std::int64_t video_id,
                                             const ShotUnderstandingUpdate& update);

// The shots of `video_id` in the vector database `database`, by stored `shot_index`. Registers the vector
// extension and prepares the file first. Errors: `persist_video_vectors_error` with "video_id must be
// greater than zero" (nothing opened) or SQLite's message; the registration's or preparation's text.
base::Result<std::vector<VideoShotRecord>> list_video_shots(const std::filesystem::path& database,
                                                            std::int64_t video_id);

// Sets (or clears) the highlight flag of the distinct `shot_ids` of `video_id`, all or nothing, and
// returns how many ids were updated; an empty list answers 0 without touching the file. Errors:
// `rust.video_shots.error.invalid_video_id`, `invalid_shot_id` (both before opening),
// `shot_not_in_video` (rolled back); `persist_video_vectors_error` with SQLite's message; the
// registration's or preparation's text.
base::Result<std::int64_t> set_shots_highlighted(const std::filesystem::path& database, std::int64_t video_id,
                                                 std::span<const std::int64_t> shot_ids, bool highlighted);

// The shots of `video_id` ranked by the smallest cosine distance between `query` and one of their
// keyframe vectors of the query's space, at most `max_distance` (0 to 2), best first, ties by
// `shot_index`; at most `limit`. Errors: `persist_video_vectors_error` with "video_id must be greater than
// zero", "invalid query embedding dimensions=<n>", "search limit must be greater than zero", "maximum
// cosine distance must be between zero and two" (all before opening) or SQLite's message; the
// registration's or preparation's text.
base::Result<std::vector<VideoShotRecord>> search_video_shots(const std::filesystem::path& database,
                                                              std::span<const float> query, std::int64_t video_id,
                                                              std::uint32_t limit, float max_distance);

// The keyframes of `video_ids` (of highlighted shots only, when asked) whose vector in the query's space
// lies within `keyframe_search_max_distance` of `query`, nearest first, ties by keyframe id; at most
// `limit`. Errors: `persist_video_vectors_error` with "invalid visual search request" (a query that is
// not 256 or 2,048 finite floats, or limit 0; nothing opened) or SQLite's message; the registration's
// or preparation's text.
base::Result<std::vector<KeyframeSearchHit>> search_keyframes_by_vector(const std::filesystem::path& database,
                                                                        std::span<const std::int64_t> video_ids,
                                                                        bool only_highlighted,
                                                                        std::span<const float> query,
                                                                        std::uint32_t limit);

}  // namespace veltra::models
