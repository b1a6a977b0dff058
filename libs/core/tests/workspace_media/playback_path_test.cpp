#include "veltra/core/workspace_media/playback_path.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "media_fixtures.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

struct Event {
  int percent;
  std::string phase;
  bool operator==(const Event&) const = default;
};

class PlaybackPathTest : public ::testing::Test {
 protected:
  testing::WorkspaceFixture workspace;
  std::vector<Event> events;
  int encodes = 0;
  PlaybackServices services;

  void SetUp() override {
    services.send_progress = [this](std::uint8_t percent, std::string_view phase) -> base::Result<void> {
      events.push_back({percent, std::string(phase)});
      return {};
    };
    services.now_seconds = [] { return std::int64_t{1'800'000'000}; };
    // The real encoder, counted.
    services.encode_proxy = [this](const fs::path& source, const fs::path& proxy, std::optional<std::int64_t> duration,
                                   const std::function<void(std::uint8_t)>& report) {
      ++encodes;
      return ffmpeg_proxy_video_encoder()(source, proxy, duration, report);
    };
  }

  base::Result<std::string> playback(std::string_view relative) {
    return get_workspace_video_playback_path(workspace.app_database, workspace.id, relative, services);
  }

  fs::path proxy_of(const std::string& relative) {
    return workspace_proxy_video_path(workspace.root, relative).value();
  }
};

TEST_F(PlaybackPathTest, PlainAndUnindexedVideosPlayFromTheirOwnFileUnlessAProxyIsCurrent) {
  testing::make_clip(workspace.root / "plain.mp4");
  workspace.index_media("plain.mp4", 1000, {{"video_codec", "h264"}, {"file_extension", "mp4"}});
  testing::make_clip(workspace.root / "new.mov");
  EXPECT_EQ(playback(" plain.mp4 ").value(), (workspace.root / "plain.mp4").string());
  EXPECT_EQ(playback("new.mov").value(), (workspace.root / "new.mov").string());

  // A current proxy wins even for a video that is not indexed; an older one is passed over.
  const fs::path proxy = proxy_of("new.mov");
  fs::create_directories(proxy.parent_path());
  base::testing::write_file_text(proxy, "proxy");
  EXPECT_EQ(playback("new.mov").value(), proxy.string());
  fs::last_write_time(proxy, fs::last_write_time(workspace.root / "new.mov") - std::chrono::seconds(5));
  EXPECT_EQ(playback("new.mov").value(), (workspace.root / "new.mov").string());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(encodes, 0);
}

TEST_F(PlaybackPathTest, PathErrorsComeFromTheWorkspacePathChecks) {
  fs::create_directories(workspace.root / "folder");
  struct Case {
    const char* relative;
    std::string expected;
  };
  const Case cases[] = {
      {"", "Workspace relative path cannot be empty"},
      {"a/../b.mp4", "Workspace relative path contains invalid segments"},
      {"folder", "Workspace media path must point to a file: " + (workspace.root / "folder").string()},
  };
  for (const Case& c : cases) {
    auto path = playback(c.relative);
    ASSERT_FALSE(path) << c.relative;
    EXPECT_EQ(path.error().message, c.expected);
  }
  EXPECT_TRUE(events.empty());
}

TEST_F(PlaybackPathTest, AHeavyVideoGetsAProxyRecordedOnItsRowWithProgressEvents) {
  testing::make_clip(workspace.root / "heavy.mp4", 2.0);
  const std::int64_t id = workspace.index_media("heavy.mp4", 2000, {{"width", "3840"}});
  const fs::path proxy = proxy_of("heavy.mp4");

  auto first = playback("heavy.mp4");
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(*first, proxy.string());
  EXPECT_TRUE(fs::is_regular_file(proxy));
  EXPECT_EQ(encodes, 1);
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events.front(), (Event{0, "started"}));
  EXPECT_EQ(events[1], (Event{0, "progress"}));
  EXPECT_EQ(events[events.size() - 2], (Event{100, "progress"}));
  EXPECT_EQ(events.back(), (Event{100, "completed"}));
  for (std::size_t i = 2; i + 2 < events.size(); ++i) {
    EXPECT_EQ(events[i].phase, "progress");
    EXPECT_GT(events[i].percent, events[i - 1].percent);
    EXPECT_LE(events[i].percent, 99);
  }
  base::Connection connection = workspace.workspace_db();
  EXPECT_EQ(base::testing::query_strings(connection, "SELECT proxy_video_path || '|' || updated_at FROM media_files WHERE id = " +
                                                         std::to_string(id)),
            std::vector<std::string>{proxy.string() + "|1800000000"});

  // Now current: answered from the file, no event, no encode.
  events.clear();
  EXPECT_EQ(playback("heavy.mp4").value(), proxy.string());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(encodes, 1);
}

TEST_F(PlaybackPathTest, AHeavyRowThatIsNotAVideoFailsAfterTheStartEvent) {
  testing::make_clip(workspace.root / "heavy.mp4");
  const std::int64_t id = workspace.index_media("heavy.mp4", 1000, {{"bitrate_kbps", "60000"}}, "audio");
  auto path = playback("heavy.mp4");
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error().message, "Media file " + std::to_string(id) + " is not a video and cannot generate a proxy");
  EXPECT_EQ(events, (std::vector<Event>{{0, "started"}}));
}

TEST_F(PlaybackPathTest, AQuickTimeH264VideoPlaysFromACompatiblePreview) {
  testing::make_clip(workspace.root / "clip.mov");
  workspace.index_media("clip.mov", 1000, {{"video_codec", "h264"}, {"file_extension", "mov"}});
  auto path = playback("clip.mov");
  ASSERT_TRUE(path) << path.error().message;
  EXPECT_EQ(*path, compatible_preview_path(workspace.root, "clip.mov").value().string());
  EXPECT_TRUE(fs::is_regular_file(*path));
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace veltra::core
