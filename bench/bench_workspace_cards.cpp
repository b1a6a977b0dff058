// Workspace video card benchmarks, on a real registered workspace in a temporary directory:
//   - listing the cards of 500 indexed videos (stored durations that match the files, so no probe runs)
//     with 2,000 Bilibili and 2,000 YouTube favourites and 500 source-video rows to read into maps;
//   - naming previews (SipHash-1-3 of the relative path) for 100,000 paths.
// Prints its figures; never fails on a time.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "veltra/base/crypto/siphash.hpp"
#include "veltra/core/workspace_media/video_cards.hpp"
#include "veltra/core/workspace_media/workspace_media_paths.hpp"
#include "veltra/models/favorites/favorite_video_store.hpp"
#include "veltra/models/media/media_file_store.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

namespace fs = std::filesystem;
using namespace veltra;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "bench_workspace_cards: %s failed\n", what.c_str());
    std::exit(1);
  }
}

}  // namespace

int main() {
  base::TempDirectory dir;
  const fs::path app_database = dir / "db.sqlite";
  const fs::path root = dir / "space";
  fs::create_directories(root / "videos");
  auto workspace = models::register_workspace_folder(app_database, root.string());
  check(workspace.has_value(), "workspace registration");
  const std::int64_t id = workspace->id;

  constexpr int kVideos = 500;
  constexpr int kFavorites = 2000;
  std::vector<std::string> paths;
  {
    auto favorites = models::ensure_favorite_tables(app_database);
    check(favorites.has_value(), "favourite tables");
    check(favorites->execute("BEGIN").has_value(), "begin");
    for (int i = 0; i < kFavorites; ++i) {
      check(favorites
                ->execute("INSERT INTO favorite_videos (website, account_id, folder_id, folder_name, video_id, data_json) "
                          "VALUES ('bilibili', 'a', 'f', 'F', ?, json_object('title', ?, 'owner', ?)), "
                          "('youtube', 'a', 'LL', 'Liked', ?, json_object('owner', ?))",
                          fmt::format("BV1{:09d}", i), fmt::format("Title {}", i), fmt::format("Owner {}", i % 97),
                          fmt::format("yt{}", i), fmt::format("Channel {}", i % 89))
                .has_value(),
            "favourite rows");
    }
    check(favorites->execute("COMMIT").has_value(), "commit");

    auto connection = models::open_media_files_database(root / ".veltra" / "db.sqlite");
    check(connection.has_value(), "workspace database");
    check(connection->execute("INSERT INTO project_spaces (id, name, local_path) VALUES (?, 'space', ?)", id, root.string())
              .has_value(),
          "workspace row");
    check(connection->execute("BEGIN").has_value(), "begin");
    for (int i = 0; i < kVideos; ++i) {
      const std::string relative = fmt::format("videos/Title {} BV1{:09d}.mp4", i, i);
      std::FILE* file = std::fopen((root / relative).c_str(), "wb");
      check(file != nullptr, "video file");
      std::fputs("not really a video", file);
      std::fclose(file);
      paths.push_back(relative);
      models::MediaFileUpsert upsert;
      upsert.project_space_id = id;
      upsert.file_path = (root / relative).string();
      upsert.file_name = fs::path(relative).filename().string();
      upsert.media_type = "video";
      upsert.duration_ms = 60'000 + i;
      upsert.import_source = "workspace_batch_index";
      upsert.timestamp = 1'700'000'000;
      auto media_id = models::upsert_media_file(*connection, upsert);
      check(media_id.has_value(), "media row");
      check(models::replace_media_file_metadata(*connection, *media_id,
                                                {{"relative_path", relative}, {"file_size_bytes", "18"}}, 1'700'000'000)
                .has_value(),
            "metadata");
      check(connection
                ->execute("INSERT INTO source_videos (project_space_id, platform, remote_video_id, canonical_url, "
                          "metadata_json) VALUES (?, ?, ?, ?, json_object('relativePath', ?))",
                          id, i % 2 == 0 ? "bilibili" : "youtube", i % 2 == 0 ? fmt::format("BV1{:09d}", i) : fmt::format("yt{}", i),
                          fmt::format("https://example.com/{}", i), relative)
                .has_value(),
            "source row");
    }
    check(connection->execute("COMMIT").has_value(), "commit");
  }

  int probes = 0;
  const core::MediaDurationProbe probe = [&](const fs::path&) -> base::Result<std::optional<std::int64_t>> {
    ++probes;
    return std::optional<std::int64_t>{};
  };
  constexpr int kRounds = 5;
  const auto start = Clock::now();
  std::size_t cards = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto listed = core::list_workspace_video_cards(app_database, id, paths, probe);
    check(listed.has_value(), "card listing");
    cards += listed->size();
  }
  const double listing = seconds_since(start) / kRounds;
  fmt::print("list_workspace_video_cards: {} cards in {:.1f} ms per call ({:.1f} us per card), {} probes\n", paths.size(),
             listing * 1e3, listing * 1e6 / static_cast<double>(paths.size()), probes);

  constexpr int kPreviews = 100'000;
  const auto preview_start = Clock::now();
  std::uint64_t mix = 0;
  for (int i = 0; i < kPreviews; ++i) {
    mix ^= base::siphash13_zero_key(fmt::format("videos/folder {}/clip {}.mov\xff", i % 100, i));
  }
  const double previews = seconds_since(preview_start);
  fmt::print("preview names: {} digests in {:.1f} ms ({:.0f} ns each; mix {:016x})\n", kPreviews, previews * 1e3,
             previews * 1e9 / kPreviews, mix);
  return cards == paths.size() * kRounds ? 0 : 1;
}
