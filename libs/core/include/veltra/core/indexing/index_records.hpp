// Results of media indexing over a workspace: the counts of one indexing run with its failures and the
// indexed files, and the stored index entry of one media file.
//
// Invariants: keys are camelCase; unknown keys are skipped; counts and ids are signed 32-bit.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

// A file that failed to index, with the message.
struct IndexingFailure {
  std::string file_path;
  std::string message;
  bool operator==(const IndexingFailure&) const = default;
};
constexpr auto describe_type(std::type_identity<IndexingFailure>) {
  using namespace veltra::base;
  using R = IndexingFailure;
  return record<R>("IndexingFailure")
      .fields(required_field("filePath", &R::file_path),
              required_field("message", &R::message));
}

// One indexed media file with its type, status and the path of its derived audio.
struct IndexedMediaFile {
  std::int32_t media_file_id = 0;
  std::string relative_path;
  std::string media_type;
  std::string status;
  std::optional<std::string> derived_audio_path;
  bool operator==(const IndexedMediaFile&) const = default;
};
constexpr auto describe_type(std::type_identity<IndexedMediaFile>) {
  using namespace veltra::base;
  using R = IndexedMediaFile;
  return record<R>("IndexedMediaFile")
      .fields(required_field("mediaFileId", &R::media_file_id),
              required_field("relativePath", &R::relative_path),
              required_field("mediaType", &R::media_type),
              required_field("status", &R::status),
              optional_field("derivedAudioPath", &R::derived_audio_path));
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
  bool operator==(const BatchIndexResult&) const = default;
};
constexpr auto describe_type(std::type_identity<BatchIndexResult>) {
  using namespace veltra::base;
  using R = BatchIndexResult;
  return record<R>("BatchIndexResult")
      .fields(required_field("workspaceId", &R::workspace_id),
              required_field("discoveredCount", &R::discovered_count),
              required_field("indexedCount", &R::indexed_count),
              required_field("createdCount", &R::created_count),
              required_field("updatedCount", &R::updated_count),
              required_field("failedCount", &R::failed_count),
              required_field("failures", &R::failures),
              required_field("items", &R::items));
}

// The stored index entry of one media file, with its duration, derived audio and metadata.
struct IndexedMediaAsset {
  std::int32_t media_file_id = 0;
  std::string relative_path;
  std::string media_type;
  std::optional<std::int32_t> duration_ms;
  std::optional<std::string> derived_audio_path;
  std::map<std::string, std::string> metadata;
  bool operator==(const IndexedMediaAsset&) const = default;
};
constexpr auto describe_type(std::type_identity<IndexedMediaAsset>) {
  using namespace veltra::base;
  using R = IndexedMediaAsset;
  return record<R>("IndexedMediaAsset")
      .fields(required_field("mediaFileId", &R::media_file_id),
              required_field("relativePath", &R::relative_path),
              required_field("mediaType", &R::media_type),
              optional_field("durationMs", &R::duration_ms),
              optional_field("derivedAudioPath", &R::derived_audio_path),
              required_field("metadata", &R::metadata));
}

}  // namespace veltra::core

// Built once, in src/indexing/index_records.cpp.
VELTRA_EXTERN_RECORD(veltra::core::IndexingFailure)
VELTRA_EXTERN_RECORD(veltra::core::IndexedMediaFile)
VELTRA_EXTERN_RECORD(veltra::core::BatchIndexResult)
VELTRA_EXTERN_RECORD(veltra::core::IndexedMediaAsset)
