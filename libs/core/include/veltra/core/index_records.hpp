// Records of workspace media indexing as the front end sees them: the counts and failures of an
// indexing run and the stored index entry of one media file. Result records; sizes and durations
// cross as 32-bit integers or 64-bit floats, never as 64-bit integers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::core {

// A file that failed to index, with the message.
struct IndexingFailure {
  std::string file_path;
  std::string message;
};
constexpr auto describe_type(std::type_identity<IndexingFailure>) {
  return record<IndexingFailure>("IndexingFailure")
      .fields(required_field("filePath", &IndexingFailure::file_path),
              required_field("message", &IndexingFailure::message));
}

// One indexed media file with its type, status and the path of its derived audio.
struct IndexedMediaFile {
  std::int32_t media_file_id = 0;
  std::string relative_path;
  std::string media_type;
  std::string status;
  std::optional<std::string> derived_audio_path;
};
constexpr auto describe_type(std::type_identity<IndexedMediaFile>) {
  return record<IndexedMediaFile>("IndexedMediaFile")
      .fields(required_field("mediaFileId", &IndexedMediaFile::media_file_id),
              required_field("relativePath", &IndexedMediaFile::relative_path),
              required_field("mediaType", &IndexedMediaFile::media_type),
              required_field("status", &IndexedMediaFile::status),
              required_field("derivedAudioPath", &IndexedMediaFile::derived_audio_path));
}

// The counts of an indexing run over a workspace, with its failures and the indexed files.
struct BatchIndexResult {
  std::int32_t workspace_id = 0;
  std::int32_t discovered_count = 0;
  std::int32_t indexed_count = 0;
  std::int32_t created_count = 0;
  std::int32_t updated_count = 0;
  std::int32_t failed_count = 0;
  std::vector<IndexingFailure> failures;
  std::vector<IndexedMediaFile> items;
};
constexpr auto describe_type(std::type_identity<BatchIndexResult>) {
  return record<BatchIndexResult>("BatchIndexResult")
      .fields(required_field("workspaceId", &BatchIndexResult::workspace_id),
              required_field("discoveredCount", &BatchIndexResult::discovered_count),
              required_field("indexedCount", &BatchIndexResult::indexed_count),
              required_field("createdCount", &BatchIndexResult::created_count),
              required_field("updatedCount", &BatchIndexResult::updated_count),
              required_field("failedCount", &BatchIndexResult::failed_count),
              required_field("failures", &BatchIndexResult::failures),
              required_field("items", &BatchIndexResult::items));
}

// The stored index entry of one media file, with its duration, derived audio and metadata.
struct IndexedMediaAsset {
  std::int32_t media_file_id = 0;
  std::string relative_path;
  std::string media_type;
  std::optional<std::int32_t> duration_ms;
  std::optional<std::string> derived_audio_path;
  std::map<std::string, std::string> metadata;
};
constexpr auto describe_type(std::type_identity<IndexedMediaAsset>) {
  return record<IndexedMediaAsset>("IndexedMediaAsset")
      .fields(required_field("mediaFileId", &IndexedMediaAsset::media_file_id),
              required_field("relativePath", &IndexedMediaAsset::relative_path),
              required_field("mediaType", &IndexedMediaAsset::media_type),
              required_field("durationMs", &IndexedMediaAsset::duration_ms),
              required_field("derivedAudioPath", &IndexedMediaAsset::derived_audio_path),
              required_field("metadata", &IndexedMediaAsset::metadata));
}

}  // namespace veltra::core
