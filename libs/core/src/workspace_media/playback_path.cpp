// Choosing a workspace video's playback file, and the proxy step with its events and row update.
#include "veltra/core/workspace_media/playback_path.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <system_error>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/models/media/media_file_store.hpp"
#include "veltra/models/media/media_playback_store.hpp"
#include "veltra/models/workspaces/workspace_paths.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPlaybackTarget = "veltra::commands::workspace";

std::int64_t process_now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(base::process_clock().wall_now().time_since_epoch())
      .count();
}

// The proxy step: events, the row checks, the encode or reuse, and the row update.
base::Result<fs::path> ensure_media_file_proxy_video(const fs::path& db_path, std::int64_t media_file_id,
                                                     const fs::path& proxy, const PlaybackServices& services) {
  const auto send = [&](std::uint8_t percent, std::string_view phase) -> base::Result<void> {
    if (!services.send_progress) return {};
    return services.send_progress(percent, phase);
  };
  if (auto sent = send(0, "started"); !sent) return base::fail_with("Failed to emit proxy video start event: ", sent.error());
  if (proxy.extension() != ".mp4") {
    return base::fail(fmt::format("Proxy video path must use an .mp4 extension: {}", proxy.string()));
  }
  if (auto prepared = base::prepare_database(db_path, base::MAIN_SCHEMA_SQL); !prepared) {
    return std::unexpected(prepared.error());
  }
  auto connection = base::Connection::open(db_path);
  if (!connection) return base::fail_with("Failed to open proxy video database: ", connection.error());
  auto row = models::find_media_proxy_source(*connection, media_file_id);
  if (!row) return base::fail_with(fmt::format("Failed to load media file record {}: ", media_file_id), row.error());
  if (!*row) return base::fail(fmt::format("Media file {} was not found", media_file_id));
  if ((*row)->media_type != "video") {
    return base::fail(fmt::format("Media file {} is not a video and cannot generate a proxy", media_file_id));
  }
  const fs::path source((*row)->file_path);
  std::error_code ec;
  const fs::file_status status = fs::status(source, ec);
  if (ec) return base::fail(fmt::format("Failed to inspect source media file {}: {}", source.string(), ec.message()));
  if (!fs::is_regular_file(status)) {
    return base::fail(fmt::format("Source media file does not exist or is not a file: {}", source.string()));
  }
  const auto report = [&](std::uint8_t percent) { (void)send(percent, "progress"); };
  report(0);
  auto needs_refresh = is_preview_stale(source, proxy);
  if (!needs_refresh) return std::unexpected(needs_refresh.error());
  if (*needs_refresh) {
    if (!services.encode_proxy) return base::fail("Proxy video encoding is not available");
    auto encoder = services.encode_proxy(source, proxy, (*row)->duration_ms, report);
    if (!encoder) return std::unexpected(encoder.error());
    VELTRA_LOG_INFO(kPlaybackTarget, fmt::format("Proxy video ready for media_file_id={} path={} encoder={}",
                                                 media_file_id, proxy.string(), *encoder));
  } else {
    VELTRA_LOG_INFO(kPlaybackTarget, fmt::format("Reusing existing proxy video for media_file_id={} path={}",
                                                 media_file_id, proxy.string()));
  }
  const std::int64_t now = services.now_seconds ? services.now_seconds() : process_now_seconds();
  if (auto updated = models::set_media_file_proxy_video_path(*connection, media_file_id, proxy.string(), now);
      !updated) {
    return base::fail_with(fmt::format("Failed to update proxy video path for media file {}: ", media_file_id),
                           updated.error());
  }
  report(100);
  if (auto sent = send(100, "completed"); !sent) {
    return base::fail_with("Failed to emit proxy video completion event: ", sent.error());
  }
  return proxy;
}

// The microseconds of an ffmpeg "-progress" line "out_time_us=…" (or "out_time_ms=…", also in µs).
std::optional<std::int64_t> progress_microseconds(std::string_view line) {
  for (std::string_view key : {std::string_view("out_time_us="), std::string_view("out_time_ms=")}) {
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (ec != std::errc() || end != line.data() + line.size()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace

ProxyVideoEncoder ffmpeg_proxy_video_encoder(const MediaTools& tools) {
  return [tools](const fs::path& source, const fs::path& proxy, std::optional<std::int64_t> duration_ms,
                 const std::function<void(std::uint8_t)>& report) -> base::Result<std::string> {
    if (!proxy.has_parent_path()) {
      return base::fail(fmt::format("Proxy video path has no parent directory: {}", proxy.string()));
    }
    std::error_code ec;
    fs::create_directories(proxy.parent_path(), ec);
    if (ec) {
      return base::fail(
          fmt::format("Failed to create proxy video directory {}: {}", proxy.parent_path().string(), ec.message()));
    }
    auto ffmpeg_program = tools.ffmpeg();
    if (!ffmpeg_program) return std::unexpected(ffmpeg_program.error());
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const fs::path temporary = proxy.parent_path() / fmt::format(".proxy-{}-{}.mp4", ::getpid(), nanos);
    std::uint8_t reported = 0;
    base::RunOptions options;
    options.on_stdout_line = [&](std::string_view line) {
      const std::optional<std::int64_t> micros = progress_microseconds(line);
      if (!micros || !duration_ms || *duration_ms <= 0 || !report) return;
      const std::int64_t percent = std::min<std::int64_t>(99, (*micros / 1000) * 100 / *duration_ms);
      if (percent > reported) {
        reported = static_cast<std::uint8_t>(percent);
        report(reported);
      }
    };
    auto output = tools.process_runner().run(
        {ffmpeg_program->string(),
         {"-y", "-nostats", "-progress", "pipe:1", "-i", source.string(), "-c:v", "libx264", "-preset", "veryfast",
          "-crf", "23", "-pix_fmt", "yuv420p", "-vf", "scale='min(1920,iw)':-2", "-movflags", "+faststart", "-c:a",
          "aac", "-b:a", "128k", temporary.string()}},
        options);
    if (!output) {
      fs::remove(temporary, ec);
      return base::fail(
          fmt::format("Failed to start ffmpeg for proxy video {}: {}", source.string(), output.error().message));
    }
    if (!output->status.success()) {
      std::string text(base::trim_white_space(base::to_valid_utf8(output->stderr_text)));
      fs::remove(temporary, ec);
      if (text.empty()) text = "ffmpeg exited with a non-zero status";
      return base::fail(fmt::format("Failed to create proxy video for {}: {}", source.string(), text));
    }
    fs::rename(temporary, proxy, ec);
    if (ec) {
      const std::string reason = ec.message();
      fs::remove(temporary, ec);
      return base::fail(fmt::format("Failed to finalize proxy video {}: {}", proxy.string(), reason));
    }
    return std::string("libx264");
  };
}

base::Result<std::string> get_workspace_video_playback_path(const fs::path& app_database, std::int64_t workspace_id,
                                                            std::string_view relative_path,
                                                            const PlaybackServices& services) {
  auto workspace = models::get_workspace_by_id(app_database, workspace_id);
  if (!workspace) return std::unexpected(workspace.error());
  auto root = canonical_workspace_root(workspace->local_path);
  if (!root) return std::unexpected(root.error());
  auto db_path = resolve_workspace_db_path(workspace->local_path);
  if (!db_path) return std::unexpected(db_path.error());
  auto asset = models::load_indexed_media_asset(*db_path, workspace_id, relative_path);
  if (!asset) return std::unexpected(asset.error());
  auto video = models::resolve_workspace_media_file(*root, relative_path);
  if (!video) return std::unexpected(video.error());
  auto proxy = workspace_proxy_video_path(*root, relative_path);
  if (!proxy) return std::unexpected(proxy.error());
  auto current = find_current_proxy_video(*video, *proxy);
  if (!current) return std::unexpected(current.error());
  if (*current) return (*current)->string();

  std::optional<models::MediaFileMetadata> metadata;
  if (*asset) metadata = (*asset)->metadata;
  if (needs_proxy_video(metadata)) {
    auto made = ensure_media_file_proxy_video(*db_path, (*asset)->media_file_id, *proxy, services);
    if (!made) return std::unexpected(made.error());
    return made->string();
  }
  if (needs_compatible_preview(metadata)) {
    auto preview = compatible_preview_path(*root, relative_path);
    if (!preview) return std::unexpected(preview.error());
    if (auto made = ensure_compatible_preview(*video, *preview, services.tools); !made) {
      return std::unexpected(made.error());
    }
    return preview->string();
  }
  return video->string();
}

}  // namespace veltra::core
