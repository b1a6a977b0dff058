// Results of workspace search: subtitle segments found by meaning (with their audio events and scores)
// or by text, the facets that subtitle search filters by, and video frames found by a search.
//
// Invariants: keys are camelCase; unknown keys are skipped. Subtitle positions are signed 32-bit
// milliseconds; a frame's `startMs` is a 64-bit float; scores and distances are 32-bit floats.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::workflows {

// An audio event found in a segment.
struct WorkspaceSubtitleSearchAudioEvent {
  std::string id;
  std::string label;
  bool operator==(const WorkspaceSubtitleSearchAudioEvent&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceSubtitleSearchAudioEvent>) {
  using namespace veltra::base;
  using R = WorkspaceSubtitleSearchAudioEvent;
  return record<R>("WorkspaceSubtitleSearchAudioEvent")
      .fields(required_field("id", &R::id),
              required_field("label", &R::label));
}

// A subtitle segment found by the search, with its file, speaker, emotions, audio events and scores.
struct WorkspaceSubtitleSearchResult {
  std::int32_t segment_id = 0;
  std::int32_t media_file_id = 0;
  std::string relative_path;
  std::string file_name;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  std::string text;
  std::optional<std::int32_t> speaker_id;
  std::optional<std::string> speaker_name;
  std::vector<std::string> emotions;
  std::vector<WorkspaceSubtitleSearchAudioEvent> audio_events;
  float vector_distance = 0.0f;
  float rerank_score = 0.0f;
  bool operator==(const WorkspaceSubtitleSearchResult&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceSubtitleSearchResult>) {
  using namespace veltra::base;
  using R = WorkspaceSubtitleSearchResult;
  return record<R>("WorkspaceSubtitleSearchResult")
      .fields(required_field("segmentId", &R::segment_id),
              required_field("mediaFileId", &R::media_file_id),
              required_field("relativePath", &R::relative_path),
              required_field("fileName", &R::file_name),
              required_field("startMs", &R::start_ms),
              required_field("endMs", &R::end_ms),
              required_field("text", &R::text),
              optional_field("speakerId", &R::speaker_id),
              optional_field("speakerName", &R::speaker_name),
              required_field("emotions", &R::emotions),
              required_field("audioEvents", &R::audio_events),
              required_field("vectorDistance", &R::vector_distance),
              required_field("rerankScore", &R::rerank_score));
}

// A speaker that the search can filter by.
struct WorkspaceSubtitleSearchSpeakerFacet {
  std::int32_t id = 0;
  std::string label;
  bool operator==(const WorkspaceSubtitleSearchSpeakerFacet&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceSubtitleSearchSpeakerFacet>) {
  using namespace veltra::base;
  using R = WorkspaceSubtitleSearchSpeakerFacet;
  return record<R>("WorkspaceSubtitleSearchSpeakerFacet")
      .fields(required_field("id", &R::id),
              required_field("label", &R::label));
}

// An emotion or audio event that the search can filter by.
struct WorkspaceSubtitleSearchValueFacet {
  std::string value;
  std::string label;
  bool operator==(const WorkspaceSubtitleSearchValueFacet&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceSubtitleSearchValueFacet>) {
  using namespace veltra::base;
  using R = WorkspaceSubtitleSearchValueFacet;
  return record<R>("WorkspaceSubtitleSearchValueFacet")
      .fields(required_field("value", &R::value),
              required_field("label", &R::label));
}

// The values by which a workspace's subtitle search can be filtered.
struct WorkspaceSubtitleSearchFacets {
  std::vector<WorkspaceSubtitleSearchSpeakerFacet> speakers;
  std::vector<WorkspaceSubtitleSearchValueFacet> emotions;
  std::vector<WorkspaceSubtitleSearchValueFacet> audio_events;
  bool operator==(const WorkspaceSubtitleSearchFacets&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceSubtitleSearchFacets>) {
  using namespace veltra::base;
  using R = WorkspaceSubtitleSearchFacets;
  return record<R>("WorkspaceSubtitleSearchFacets")
      .fields(required_field("speakers", &R::speakers),
              required_field("emotions", &R::emotions),
              required_field("audioEvents", &R::audio_events));
}

// A subtitle segment found by a text search.
struct WorkspaceSubtitleTextSearchResult {
  std::int32_t segment_id = 0;
  std::string relative_path;
  std::string file_name;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  std::string text;
  bool operator==(const WorkspaceSubtitleTextSearchResult&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceSubtitleTextSearchResult>) {
  using namespace veltra::base;
  using R = WorkspaceSubtitleTextSearchResult;
  return record<R>("WorkspaceSubtitleTextSearchResult")
      .fields(required_field("segmentId", &R::segment_id),
              required_field("relativePath", &R::relative_path),
              required_field("fileName", &R::file_name),
              required_field("startMs", &R::start_ms),
              required_field("endMs", &R::end_ms),
              required_field("text", &R::text));
}

// A video frame found by a search, with its file, position, thumbnail and text.
struct WorkspaceFrameSearchResult {
  std::string frame_id;
  std::string relative_path;
  std::string file_name;
  double start_ms = 0.0;
  std::string thumbnail_path;
  std::string text;
  bool operator==(const WorkspaceFrameSearchResult&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceFrameSearchResult>) {
  using namespace veltra::base;
  using R = WorkspaceFrameSearchResult;
  return record<R>("WorkspaceFrameSearchResult")
      .fields(required_field("frameId", &R::frame_id),
              required_field("relativePath", &R::relative_path),
              required_field("fileName", &R::file_name),
              required_field("startMs", &R::start_ms),
              required_field("thumbnailPath", &R::thumbnail_path),
              required_field("text", &R::text));
}

}  // namespace veltra::workflows

// Built once, in src/search/search_result_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::WorkspaceSubtitleSearchAudioEvent)
VELTRA_EXTERN_RECORD(veltra::workflows::WorkspaceSubtitleSearchResult)
VELTRA_EXTERN_RECORD(veltra::workflows::WorkspaceSubtitleSearchSpeakerFacet)
VELTRA_EXTERN_RECORD(veltra::workflows::WorkspaceSubtitleSearchValueFacet)
VELTRA_EXTERN_RECORD(veltra::workflows::WorkspaceSubtitleSearchFacets)
VELTRA_EXTERN_RECORD(veltra::workflows::WorkspaceSubtitleTextSearchResult)
VELTRA_EXTERN_RECORD(veltra::workflows::WorkspaceFrameSearchResult)
