// Results of the workspace searches (subtitles by meaning or text, frames) and the values by which
// the subtitle search can be filtered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::workflows {

// An audio event found in a segment.
struct WorkspaceSubtitleSearchAudioEvent {
  std::string id;
  std::string label;
};
constexpr auto describe_type(std::type_identity<WorkspaceSubtitleSearchAudioEvent>) {
  using namespace veltra::core;
  return record<WorkspaceSubtitleSearchAudioEvent>("WorkspaceSubtitleSearchAudioEvent")
      .fields(required_field("id", &WorkspaceSubtitleSearchAudioEvent::id),
              required_field("label", &WorkspaceSubtitleSearchAudioEvent::label));
}

// A subtitle segment found by the search, with its file, time range, speaker, emotions and audio events and its two scores.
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
  float vector_distance = 0;
  float rerank_score = 0;
};
constexpr auto describe_type(std::type_identity<WorkspaceSubtitleSearchResult>) {
  using namespace veltra::core;
  return record<WorkspaceSubtitleSearchResult>("WorkspaceSubtitleSearchResult")
      .fields(required_field("segmentId", &WorkspaceSubtitleSearchResult::segment_id),
              required_field("mediaFileId", &WorkspaceSubtitleSearchResult::media_file_id),
              required_field("relativePath", &WorkspaceSubtitleSearchResult::relative_path),
              required_field("fileName", &WorkspaceSubtitleSearchResult::file_name),
              required_field("startMs", &WorkspaceSubtitleSearchResult::start_ms),
              required_field("endMs", &WorkspaceSubtitleSearchResult::end_ms),
              required_field("text", &WorkspaceSubtitleSearchResult::text),
              required_field("speakerId", &WorkspaceSubtitleSearchResult::speaker_id),
              required_field("speakerName", &WorkspaceSubtitleSearchResult::speaker_name),
              required_field("emotions", &WorkspaceSubtitleSearchResult::emotions),
              required_field("audioEvents", &WorkspaceSubtitleSearchResult::audio_events),
              required_field("vectorDistance", &WorkspaceSubtitleSearchResult::vector_distance),
              required_field("rerankScore", &WorkspaceSubtitleSearchResult::rerank_score));
}

// A speaker that the search can filter by.
struct WorkspaceSubtitleSearchSpeakerFacet {
  std::int32_t id = 0;
  std::string label;
};
constexpr auto describe_type(std::type_identity<WorkspaceSubtitleSearchSpeakerFacet>) {
  using namespace veltra::core;
  return record<WorkspaceSubtitleSearchSpeakerFacet>("WorkspaceSubtitleSearchSpeakerFacet")
      .fields(required_field("id", &WorkspaceSubtitleSearchSpeakerFacet::id),
              required_field("label", &WorkspaceSubtitleSearchSpeakerFacet::label));
}

// An emotion or audio event that the search can filter by: its value and its label.
struct WorkspaceSubtitleSearchValueFacet {
  std::string value;
  std::string label;
};
constexpr auto describe_type(std::type_identity<WorkspaceSubtitleSearchValueFacet>) {
  using namespace veltra::core;
  return record<WorkspaceSubtitleSearchValueFacet>("WorkspaceSubtitleSearchValueFacet")
      .fields(required_field("value", &WorkspaceSubtitleSearchValueFacet::value),
              required_field("label", &WorkspaceSubtitleSearchValueFacet::label));
}

// The values by which a workspace's subtitle search can be filtered.
struct WorkspaceSubtitleSearchFacets {
  std::vector<WorkspaceSubtitleSearchSpeakerFacet> speakers;
  std::vector<WorkspaceSubtitleSearchValueFacet> emotions;
  std::vector<WorkspaceSubtitleSearchValueFacet> audio_events;
};
constexpr auto describe_type(std::type_identity<WorkspaceSubtitleSearchFacets>) {
  using namespace veltra::core;
  return record<WorkspaceSubtitleSearchFacets>("WorkspaceSubtitleSearchFacets")
      .fields(required_field("speakers", &WorkspaceSubtitleSearchFacets::speakers),
              required_field("emotions", &WorkspaceSubtitleSearchFacets::emotions),
              required_field("audioEvents", &WorkspaceSubtitleSearchFacets::audio_events));
}

// A subtitle segment found by a text search.
struct WorkspaceSubtitleTextSearchResult {
  std::int32_t segment_id = 0;
  std::string relative_path;
  std::string file_name;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  std::string text;
};
constexpr auto describe_type(std::type_identity<WorkspaceSubtitleTextSearchResult>) {
  using namespace veltra::core;
  return record<WorkspaceSubtitleTextSearchResult>("WorkspaceSubtitleTextSearchResult")
      .fields(required_field("segmentId", &WorkspaceSubtitleTextSearchResult::segment_id),
              required_field("relativePath", &WorkspaceSubtitleTextSearchResult::relative_path),
              required_field("fileName", &WorkspaceSubtitleTextSearchResult::file_name),
              required_field("startMs", &WorkspaceSubtitleTextSearchResult::start_ms),
              required_field("endMs", &WorkspaceSubtitleTextSearchResult::end_ms),
              required_field("text", &WorkspaceSubtitleTextSearchResult::text));
}

// A video frame found by a search, with its file, position, thumbnail and text.
struct WorkspaceFrameSearchResult {
  std::string frame_id;
  std::string relative_path;
  std::string file_name;
  double start_ms = 0;
  std::string thumbnail_path;
  std::string text;
};
constexpr auto describe_type(std::type_identity<WorkspaceFrameSearchResult>) {
  using namespace veltra::core;
  return record<WorkspaceFrameSearchResult>("WorkspaceFrameSearchResult")
      .fields(required_field("frameId", &WorkspaceFrameSearchResult::frame_id),
              required_field("relativePath", &WorkspaceFrameSearchResult::relative_path),
              required_field("fileName", &WorkspaceFrameSearchResult::file_name),
              required_field("startMs", &WorkspaceFrameSearchResult::start_ms),
              required_field("thumbnailPath", &WorkspaceFrameSearchResult::thumbnail_path),
              required_field("text", &WorkspaceFrameSearchResult::text));
}

}  // namespace veltra::workflows
