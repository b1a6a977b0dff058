// Canonical roots, media paths, proxy and preview copies, the preview encode and media durations.
#include "veltra/core/workspace_media/workspace_media_paths.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <limits>
#include <system_error>

#include "veltra/base/crypto/siphash.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/files/path_containment.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/core/config/resource_paths.hpp"
#include "veltra/core/formatting/shared_formatting.hpp"
#include "veltra/models/workspaces/workspace_paths.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

std::string lower_value(const models::MediaFileMetadata& metadata, std::string_view key) {
  const auto it = metadata.find(std::string(key));
  if (it == metadata.end()) return {};
  return base::to_lower_full(it->second);
}

// A signed 64-bit decimal (optional sign, digits only); anything else or an overflow counts as 0.
std::int64_t metadata_integer(const models::MediaFileMetadata& metadata, std::string_view key) {
  const auto it = metadata.find(std::string(key));
  if (it == metadata.end()) return 0;
  std::string_view text = it->second;
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > max + 1) return 0;
    return magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > max) return 0;
  return static_cast<std::int64_t>(magnitude);
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

bool needs_proxy_video(const std::optional<models::MediaFileMetadata>& metadata) {
  if (!metadata) return false;
  const std::int64_t width = metadata_integer(*metadata, "width");
  const std::int64_t bitrate = metadata_integer(*metadata, "bitrate_kbps");
  if (width > 3839 || bitrate > 50000) return true;
  const std::string codec = lower_value(*metadata, "video_codec");
  return contains(codec, "4:2:2") || contains(codec, "prores") || (contains(codec, "hevc") && contains(codec, "10"));
}

bool needs_compatible_preview(const std::optional<models::MediaFileMetadata>& metadata) {
  if (!metadata) return false;
  const std::string codec = lower_value(*metadata, "video_codec");
  if (contains(codec, "4:2:2") || contains(codec, "4:4:4")) return true;
  if (!contains(codec, "h264")) return false;
  return contains(lower_value(*metadata, "container_brand"), "quicktime") ||
         lower_value(*metadata, "file_extension") == "mov";
}

base::Result<fs::path> workspace_proxy_video_path(const fs::path& root, std::string_view relative_path) {
  auto cleaned = models::normalize_workspace_relative_path(relative_path);
  if (!cleaned) return std::unexpected(cleaned.error());
  auto hidden = base::workspace_hidden_dir(root);
  if (!hidden) return std::unexpected(hidden.error());
  fs::path proxy = *hidden / "proxy" / "v2" / *cleaned;
  proxy.replace_extension("mp4");
  return proxy;
}

base::Result<fs::path> compatible_preview_path(const fs::path& root, std::string_view relative_path) {
  auto hidden = base::workspace_hidden_dir(root);
  if (!hidden) return std::unexpected(hidden.error());
  std::string keyed(relative_path);
  keyed.push_back(static_cast<char>(0xff));
  return *hidden / "previews" / fmt::format("video-preview-{:016x}.mp4", base::siphash13_zero_key(keyed));
}

base::Result<bool> is_preview_stale(const fs::path& source, const fs::path& copy) {
  std::error_code ec;
  (void)fs::status(copy, ec);
  if (ec) return true;
  const auto source_time = fs::last_write_time(source, ec);
  if (ec) {
    return base::fail(
        fmt::format("Failed to inspect source video modification time {}: {}", source.string(), ec.message()));
  }
  const auto copy_time = fs::last_write_time(copy, ec);
  if (ec) {
    return base::fail(
        fmt::format("Failed to inspect preview video modification time {}: {}", copy.string(), ec.message()));
  }
  return copy_time < source_time;
}

base::Result<std::optional<fs::path>> find_current_proxy_video(const fs::path& media, const fs::path& proxy) {
  std::error_code ec;
  if (!fs::is_regular_file(proxy, ec)) return std::optional<fs::path>{};
  auto stale = is_preview_stale(media, proxy);
  if (!stale) return std::unexpected(stale.error());
  if (*stale) return std::optional<fs::path>{};
  return std::optional<fs::path>{proxy};
}

base::ProcessRunner& MediaTools::process_runner() const {
  return runner != nullptr ? *runner : base::system_process_runner();
}

base::Result<fs::path> MediaTools::ffmpeg() const { return locate_ffmpeg ? locate_ffmpeg() : ffmpeg_path(); }

base::Result<fs::path> MediaTools::ffprobe() const {
  auto ffmpeg_program = ffmpeg();
  if (ffmpeg_program && ffmpeg_program->has_parent_path()) {
    fs::path beside = ffmpeg_program->parent_path() / "ffprobe";
    std::error_code ec;
    if (fs::is_regular_file(beside, ec) && ::access(beside.c_str(), X_OK) == 0) return beside;
  }
  return fs::path("ffprobe");
}

base::Result<void> ensure_compatible_preview(const fs::path& source, const fs::path& preview,
                                             const MediaTools& tools) {
  auto stale = is_preview_stale(source, preview);
  if (!stale) return std::unexpected(stale.error());
  if (!*stale) return {};
  if (!preview.has_parent_path()) {
    return base::fail(fmt::format("Preview file has no parent directory: {}", preview.string()));
  }
  const fs::path parent = preview.parent_path();
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return base::fail(fmt::format("Failed to create preview directory {}: {}", parent.string(), ec.message()));
  auto ffmpeg_program = tools.ffmpeg();
  if (!ffmpeg_program) return std::unexpected(ffmpeg_program.error());

  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  if (nanos < 0) return base::fail("System clock error while preparing preview: time is before the Unix epoch");
  const fs::path temporary = parent / fmt::format(".video-preview-{}-{}.mp4", ::getpid(), nanos);

  base::RunOptions options;
  options.stdin_mode = base::StdioMode::null_device;
  const base::ProcessCommand command{
      ffmpeg_program->string(),
      {"-y", "-i", source.string(), "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-movflags",
       "+faststart", "-vf", "scale=1920:-2:force_original_aspect_ratio=decrease,format=yuv420p", "-c:a", "aac",
       "-b:a", "128k", temporary.string()}};
  auto output = tools.process_runner().run(command, options);
  if (!output) {
    fs::remove(temporary, ec);
    return base::fail(
        fmt::format("Failed to start ffmpeg for compatible preview {}: {}", source.string(), output.error().message));
  }
  if (!output->status.success()) {
    std::string text(base::trim_white_space(base::to_valid_utf8(output->stderr_text)));
    fs::remove(temporary, ec);
    if (text.empty()) text = "ffmpeg exited with a non-zero status";
    return base::fail(fmt::format("Failed to create compatible video preview for {}: {}", source.string(), text));
  }
  fs::rename(temporary, preview, ec);
  if (ec) {
    const std::string reason = ec.message();
    fs::remove(temporary, ec);
    return base::fail(fmt::format("Failed to finalize compatible preview {}: {}", preview.string(), reason));
  }
  return {};
}

MediaDurationProbe ffprobe_duration_probe(const MediaTools& tools) {
  return [tools](const fs::path& media_path) -> base::Result<std::optional<std::int64_t>> {
    auto program = tools.ffprobe();
    if (!program) return base::fail_with(fmt::format("Failed to probe media file {}: ", media_path.string()), program.error());
    base::RunOptions options;
    options.timeout = std::chrono::seconds(60);
    auto output = tools.process_runner().run(
        {program->string(),
         {"-v", "error", "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1:nokey=1", "--",
          media_path.string()}},
        options);
    if (!output) {
      return base::fail(fmt::format("Failed to probe media file {}: {}", media_path.string(), output.error().message));
    }
    if (output->timed_out || !output->status.success()) {
      std::string reason(base::trim_white_space(base::to_valid_utf8(output->stderr_text)));
      if (reason.empty()) reason = output->timed_out ? "ffprobe timed out" : "ffprobe " + output->status.describe();
      return base::fail(fmt::format("Failed to probe media file {}: {}", media_path.string(), reason));
    }
    const std::string_view text = base::trim_white_space(output->stdout_text);
    double seconds = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0.0) ||
        seconds > 1e12) {
      return std::optional<std::int64_t>{};  // "N/A": a stream without a duration
    }
    return std::optional<std::int64_t>{static_cast<std::int64_t>(seconds * 1000.0 + 0.5)};
  };
}

base::Result<double> workspace_media_duration_seconds(const fs::path& app_database, std::int64_t workspace_id,
                                                      std::string_view media_file_path,
                                                      const MediaDurationProbe& probe) {
  auto workspace = models::get_workspace_by_id(app_database, workspace_id);
  if (!workspace) return std::unexpected(workspace.error());
  std::error_code ec;
  const fs::path root = fs::canonical(fs::path(workspace->local_path), ec);
  if (ec) return base::fail("Failed to resolve workspace path: " + ec.message());
  if (std::string_view(media_file_path).find('\0') != std::string_view::npos) {
    return base::fail("Failed to resolve media file path: the path contains a NUL character");
  }
  const fs::path media = fs::canonical(fs::path(std::string(media_file_path)), ec);
  if (ec) return base::fail("Failed to resolve media file path: " + ec.message());
  if (!base::path_lies_within(root, media)) return base::fail("Media file must belong to the active workspace");
  auto duration_ms = probe(media);
  if (!duration_ms) return std::unexpected(duration_ms.error());
  std::optional<double> seconds;
  if (*duration_ms && **duration_ms >= 0) seconds = static_cast<double>(**duration_ms) / 1000.0;
  return require_media_duration(seconds);
}

}  // namespace veltra::core
