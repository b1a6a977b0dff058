// The media state of a workspace video and the diagnosis of its container and audio streams.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::desktop::commands {

// Whether a workspace video's media is available, with the task, status and error that concern it.
struct VideoMediaState {
  bool available = false;
  std::optional<std::string> task_id;
  std::string status;
  std::optional<std::string> error;
};
constexpr auto describe_type(std::type_identity<VideoMediaState>) {
  using namespace veltra::core;
  return record<VideoMediaState>("VideoMediaState")
      .fields(required_field("available", &VideoMediaState::available),
              required_field("taskId", &VideoMediaState::task_id),
              required_field("status", &VideoMediaState::status),
              required_field("error", &VideoMediaState::error));
}

// AudioStreamDiagnostic.
struct AudioStreamDiagnostic {
  std::optional<std::string> codec;
  std::optional<std::uint32_t> sample_rate;
  std::optional<std::uint16_t> channels;
};
constexpr auto describe_type(std::type_identity<AudioStreamDiagnostic>) {
  using namespace veltra::core;
  return record<AudioStreamDiagnostic>("AudioStreamDiagnostic")
      .fields(required_field("codec", &AudioStreamDiagnostic::codec),
              required_field("sampleRate", &AudioStreamDiagnostic::sample_rate),
              required_field("channels", &AudioStreamDiagnostic::channels))
      .doc(" Summarizes a workspace video's audio streams so the player can flag files\n whose audio the embedded WebView cannot decode.");
}

// A report on a workspace video's file, container and audio streams.
struct VideoAudioDiagnostic {
  std::string file_name;
  std::string relative_path;
  double size_bytes = 0;
  std::optional<std::string> container;
  std::optional<std::string> container_brand;
  std::optional<double> duration_ms;
  std::vector<AudioStreamDiagnostic> audio_streams;
  std::optional<std::string> source_url;
};
constexpr auto describe_type(std::type_identity<VideoAudioDiagnostic>) {
  using namespace veltra::core;
  return record<VideoAudioDiagnostic>("VideoAudioDiagnostic")
      .fields(required_field("fileName", &VideoAudioDiagnostic::file_name),
              required_field("relativePath", &VideoAudioDiagnostic::relative_path),
              required_field("sizeBytes", &VideoAudioDiagnostic::size_bytes),
              required_field("container", &VideoAudioDiagnostic::container),
              required_field("containerBrand", &VideoAudioDiagnostic::container_brand),
              required_field("durationMs", &VideoAudioDiagnostic::duration_ms),
              required_field("audioStreams", &VideoAudioDiagnostic::audio_streams),
              required_field("sourceUrl", &VideoAudioDiagnostic::source_url));
}

}  // namespace veltra::desktop::commands
