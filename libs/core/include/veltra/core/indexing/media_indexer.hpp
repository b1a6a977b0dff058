// The seam between the workspace commands and the media indexing pipeline: what one file's full
// index, a lightweight registration of chosen files and the index of a whole workspace are given, what
// they answer, and the progress record they report on `workspace-index-progress`.
//
// The pipeline itself (probe, audio and frame extraction, scene detection, voice activity, faces,
// search documents) is an implementation of `MediaIndexer` that the application registers when the
// build has one; the commands answer `media_indexer_unavailable_error()` without it. Tests register
// fakes.
//
// Invariants: counts and ids are signed 32-bit; `progressPercent` is always 0..100.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/core/indexing/index_records.hpp"
#include "veltra/models/workspaces/workspace_records.hpp"

namespace veltra::core {

// The payload of `workspace-index-progress`.
struct WorkspaceIndexProgress {
  std::int32_t workspace_id = 0;
  std::string phase;
  std::int32_t discovered_count = 0;
  std::int32_t indexed_count = 0;
  std::int32_t failed_count = 0;
  std::int32_t total_steps = 0;
  std::int32_t completed_steps = 0;
  std::int32_t progress_percent = 0;
  std::optional<std::string> current_file_path;
  std::optional<std::string> current_media_type;
  std::optional<std::string> current_step_label;
  std::optional<std::string> message;
  bool operator==(const WorkspaceIndexProgress&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceIndexProgress>) {
  using namespace veltra::base;
  using R = WorkspaceIndexProgress;
  return record<R>("WorkspaceIndexProgress")
      .fields(required_field("workspaceId", &R::workspace_id),
              required_field("phase", &R::phase),
              required_field("discoveredCount", &R::discovered_count),
              required_field("indexedCount", &R::indexed_count),
              required_field("failedCount", &R::failed_count),
              required_field("totalSteps", &R::total_steps),
              required_field("completedSteps", &R::completed_steps),
              required_field("progressPercent", &R::progress_percent),
              optional_field("currentFilePath", &R::current_file_path),
              optional_field("currentMediaType", &R::current_media_type),
              optional_field("currentStepLabel", &R::current_step_label),
              optional_field("message", &R::message));
}

// `completed` of `total` steps as a whole percentage (halves away from zero), clamped to 0..100; 0
// when `total` is below 1.
std::int32_t index_progress_percent(std::int32_t completed, std::int32_t total);

// A progress record with `progressPercent` computed from the two step counts.
struct IndexProgressCounts {
  std::int32_t discovered = 0;
  std::int32_t indexed = 0;
  std::int32_t failed = 0;
  std::int32_t total_steps = 0;
  std::int32_t completed_steps = 0;
};
WorkspaceIndexProgress make_workspace_index_progress(std::int32_t workspace_id, std::string phase,
                                                     const IndexProgressCounts& counts,
                                                     std::optional<std::string> current_file_path,
                                                     std::optional<std::string> current_media_type,
                                                     std::optional<std::string> current_step_label,
                                                     std::optional<std::string> message);

// Sends one progress record to the front end. Errors: "Failed to emit workspace index progress event:
// <reason>".
using IndexProgressSink = std::function<base::Result<void>(const WorkspaceIndexProgress&)>;

// What a full index of one file does besides the basics.
struct MediaIndexOptions {
  std::string text_embedding_model = "embeddinggemma-2-Q8_0.gguf";
  bool face_pass = false;
  bool video_understanding = true;
  std::int32_t frames_per_scene = 1;   // the frame-sampling pair, passed on as it is
  std::int32_t frame_interval = 10;
};

// The step budget of one file: a video counts 107 steps (209 with the face pass) plus 24 with video
// understanding; any other media type 6.
std::int32_t index_step_budget(std::string_view media_type, const MediaIndexOptions& options);

// The steps of one file's index with their times, shared by the pipeline (which records them, from
// any thread) and the command (which logs them once the file is done).
struct IndexStepTiming {
  std::string step;
  std::uint64_t elapsed_ms = 0;
  bool completed = false;
};
class IndexStepTimings {
 public:
  void record(IndexStepTiming timing);
  // The steps so far as a JSON array of {"step", "elapsed_ms", "completed"}.
  std::string to_json() const;

 private:
  mutable std::mutex mutex_;
  std::vector<IndexStepTiming> steps_;
};

// One file's full index.
struct MediaFileIndexJob {
  models::WorkspaceRecord workspace;
  std::filesystem::path workspace_root;  // canonical
  std::string relative_path;             // as the caller passed it
  std::filesystem::path file_path;       // canonical, a regular file inside the root
  std::string media_type;                // "video" or "audio"
  std::filesystem::path ffmpeg;
  MediaIndexOptions options;
  base::Connection* database = nullptr;         // the workspace database, prepared
  base::Connection* vector_database = nullptr;  // the vector database, prepared
  IndexProgressSink report_file_progress;       // the pipeline's "file_progress" records
  IndexStepTimings* step_timings = nullptr;
};

// The file a full index stored, and whether its media record existed before.
struct MediaFileIndexOutcome {
  IndexedMediaFile file;
  bool updated_existing = false;
};

// A lightweight registration of chosen files (media information and derived audio only).
struct LightweightIndexJob {
  std::int32_t workspace_id = 0;
  std::string workspace_folder;  // as recorded
  std::filesystem::path database;
  std::vector<std::filesystem::path> files;  // inside the workspace, checked by the caller
  IndexProgressSink report_progress;         // "lightweight_indexing" records
};

// The index of every supported file of a workspace that is not indexed yet.
struct WorkspaceIndexJob {
  models::WorkspaceRecord workspace;
  IndexProgressSink report_progress;
};

class MediaIndexer {
 public:
  virtual ~MediaIndexer() = default;
  // Makes the workspace database's `project_spaces` hold `workspace`'s row (same id, name and folder).
  virtual base::Result<void> ensure_workspace_record(base::Connection& database,
                                                     const models::WorkspaceRecord& workspace) = 0;
  // Indexes one file; its error text ends that file's index (what was stored before stays).
  virtual base::Result<MediaFileIndexOutcome> index_media_file(const MediaFileIndexJob& job) = 0;
  // Checks and registers each file; per-file failures are counted in the result.
  virtual base::Result<BatchIndexResult> index_workspace_lightweight(const LightweightIndexJob& job) = 0;
  // Indexes the workspace's supported files that are not indexed yet.
  virtual base::Result<BatchIndexResult> index_workspace_media(const WorkspaceIndexJob& job) = 0;
};

// The error of an indexing command when the build has no media indexer.
std::string media_indexer_unavailable_error();

}  // namespace veltra::core

// Built once, in src/indexing/media_indexer.cpp.
VELTRA_EXTERN_RECORD(veltra::core::WorkspaceIndexProgress)
