// The workspace video commands driven from outside, as a new user's program would: `Veltra --invoke`
// with a private data home holding an application database with one registered workspace.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/process/child_process.hpp"
#include "veltra/models/media/media_file_store.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::desktop {
namespace {

namespace fs = std::filesystem;

class WorkspaceVideoCommandsTest : public ::testing::Test {
 protected:
  base::TempDirectory home;
  fs::path data_home = home / "data";
  fs::path app_database = data_home / std::string(base::kAppIdentifier) / "db.sqlite";
  fs::path root = home / "My Videos";
  std::int64_t workspace_id = 0;

  void SetUp() override {
    fs::create_directories(app_database.parent_path());
    fs::create_directories(root);
    auto record = models::register_workspace_folder(app_database, root.string());
    ASSERT_TRUE(record) << record.error().message;
    workspace_id = record->id;

    // A one-second clip with a poster beside it, indexed with its duration and size.
    auto clip = base::run_process({"ffmpeg",
                                   {"-y", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1",
                                    "-c:v", "libx264", "-pix_fmt", "yuv420p", (root / "clip.mp4").string()}});
    ASSERT_TRUE(clip && clip->status.success());
    base::testing::write_file_text(root / "clip.jpg", "poster");
    auto connection = models::open_media_files_database(root / ".veltra" / "db.sqlite");
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute("INSERT INTO project_spaces (id, name, local_path) VALUES (?, 'My Videos', ?)",
                                    workspace_id, root.string()));
    models::MediaFileUpsert file;
    file.project_space_id = workspace_id;
    file.file_path = (root / "clip.mp4").string();
    file.file_name = "clip.mp4";
    file.media_type = "video";
    file.duration_ms = 1000;
    file.import_source = "workspace_batch_index";
    file.timestamp = 1'700'000'000;
    auto id = models::upsert_media_file(*connection, file);
    ASSERT_TRUE(id);
    ASSERT_TRUE(models::replace_media_file_metadata(
        *connection, *id, {{"relative_path", "clip.mp4"}, {"file_size_bytes", std::to_string(fs::file_size(root / "clip.mp4"))}},
        1'700'000'000));
  }

  // The envelope `Veltra --invoke` prints for one call; `path_prefix` goes first on PATH.
  nlohmann::json invoke(const std::string& command, const nlohmann::json& arguments, const fs::path& path_prefix = {}) {
    base::RunOptions options;
    if (!path_prefix.empty()) {
      const char* path = std::getenv("PATH");
      options.environment_set["PATH"] = path_prefix.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    }
    options.environment_set["XDG_DATA_HOME"] = data_home.string();
    options.environment_set["HOME"] = home.path().string();
    options.environment_unset.push_back("SENTRY_DSN");
    auto output = base::run_process({VELTRA_DESKTOP_PATH, {"--invoke", command, arguments.dump()}}, options);
    EXPECT_TRUE(output) << (output ? "" : output.error().message);
    if (!output) return nullptr;
    nlohmann::json envelope = nlohmann::json::parse(output->stdout_text, nullptr, false);
    EXPECT_FALSE(envelope.is_discarded()) << output->stdout_text << output->stderr_text;
    return envelope;
  }
};

TEST_F(WorkspaceVideoCommandsTest, CardsDurationAndPlaybackAnswerThroughTheCommandLine) {
  const nlohmann::json cards =
      invoke("list_workspace_video_cards", {{"workspaceId", workspace_id}, {"relativePaths", {"clip.mp4", "missing.mp4"}}});
  const nlohmann::json expected_cards = nlohmann::json::parse(R"([
      {"relativePath":"clip.mp4","durationMs":1000.0,"thumbnailPath":")" + (root / "clip.jpg").string() + R"(","creatorName":null},
      {"relativePath":"missing.mp4","durationMs":null,"thumbnailPath":null,"creatorName":null}])");
  EXPECT_EQ(cards, (nlohmann::json{{"status", "ok"}, {"data", expected_cards}}));

  const nlohmann::json duration = invoke(
      "get_workspace_media_duration_seconds", {{"workspaceId", workspace_id}, {"mediaFilePath", (root / "clip.mp4").string()}});
  ASSERT_EQ(duration["status"], "ok") << duration;
  EXPECT_NEAR(duration["data"].get<double>(), 1.0, 0.15);
  EXPECT_EQ(invoke("get_workspace_media_duration_seconds", {{"workspaceId", workspace_id}, {"mediaFilePath", "/etc/hostname"}}),
            (nlohmann::json{{"status", "error"}, {"error", "Media file must belong to the active workspace"}}));

  EXPECT_EQ(invoke("get_workspace_video_playback_path", {{"workspaceId", workspace_id}, {"relativePath", "clip.mp4"}}),
            (nlohmann::json{{"status", "ok"}, {"data", (root / "clip.mp4").string()}}));
  EXPECT_EQ(invoke("get_workspace_video_playback_path", {{"workspaceId", workspace_id}, {"relativePath", "../x.mp4"}}),
            (nlohmann::json{{"status", "error"}, {"error", "Workspace relative path contains invalid segments"}}));
}

TEST_F(WorkspaceVideoCommandsTest, PublicationCommandsAnswerNullOrTheirOneMessage) {
  const nlohmann::json path_args = {{"workspaceId", workspace_id}, {"relativePath", "clip.mp4"}};
  const nlohmann::json ok_null = {{"status", "ok"}, {"data", nullptr}};
  EXPECT_EQ(invoke("get_workspace_video_source_url", path_args), ok_null);
  EXPECT_EQ(invoke("get_workspace_cached_video_publication", path_args), ok_null);
  EXPECT_EQ(invoke("get_workspace_video_publication", path_args), ok_null);
  EXPECT_EQ(invoke("get_workspace_video_description", path_args), ok_null);

  const nlohmann::json unknown = {{"workspaceId", workspace_id + 40}, {"relativePath", "clip.mp4"}};
  EXPECT_EQ(invoke("get_workspace_video_source_url", unknown),
            (nlohmann::json{{"status", "error"}, {"error", "Unable to read the original video link"}}));
  EXPECT_EQ(invoke("get_workspace_cached_video_publication", unknown),
            (nlohmann::json{{"status", "error"}, {"error", "Unable to load video author and publication date"}}));

  const nlohmann::json categories = invoke("list_workspace_category_videos", {{"workspaceId", workspace_id}});
  ASSERT_EQ(categories["status"], "ok") << categories;
  ASSERT_EQ(categories["data"].size(), 1u);
  EXPECT_EQ(categories["data"][0]["relativePath"], "clip.mp4");
  EXPECT_EQ(categories["data"][0]["categories"], nlohmann::json::array());
}

TEST_F(WorkspaceVideoCommandsTest, DescriptionAndPublicationAreFetchedOnceWithYtDlpAndThenServedFromTheRow) {
  {
    auto connection = models::open_media_files_database(root / ".veltra" / "db.sqlite");
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute(
        "INSERT INTO source_videos (project_space_id, platform, remote_video_id, canonical_url, metadata_json) "
        "VALUES (?, 'bilibili', 'BV1xx411c7mD', 'https://www.bilibili.com/video/BV1xx411c7mD', "
        "json_object('relativePath', 'clip.mp4'))",
        workspace_id));
  }
  // A scripted stand-in for yt-dlp: it logs its arguments and answers as the real one would.
  const fs::path bin = home / "bin";
  fs::create_directories(bin);
  const fs::path calls = home / "yt-dlp.calls";
  base::testing::write_file_text(bin / "yt-dlp", "#!/bin/sh\n"
                                                 "echo \"$*\" >> '" + calls.string() + "'\n"
                                                 "case \"$*\" in\n"
                                                 "  *--dump-single-json*) echo '{\"id\":\"BV1xx411c7mD\",\"title\":\"T\","
                                                 "\"uploader\":\"Up\",\"upload_date\":\"20240105\",\"thumbnail\":\"https://i/t.jpg\","
                                                 "\"uploader_url\":null,\"channel_url\":null,\"formats\":[]}' ;;\n"
                                                 "  *) echo '\"  Hello from the platform  \"' ;;\n"
                                                 "esac\n");
  fs::permissions(bin / "yt-dlp", fs::perms::owner_all);
  const nlohmann::json args = {{"workspaceId", workspace_id}, {"relativePath", "clip.mp4"}};

  EXPECT_EQ(invoke("get_workspace_video_description", args, bin),
            (nlohmann::json{{"status", "ok"}, {"data", "Hello from the platform"}}));
  EXPECT_EQ(invoke("get_workspace_video_description", args, bin),
            (nlohmann::json{{"status", "ok"}, {"data", "Hello from the platform"}}));
  const nlohmann::json publication = nlohmann::json::parse(
      R"({"channel":null,"channel_url":null,"description":null,"duration":null,"id":"BV1xx411c7mD","thumbnail":"https://i/t.jpg",
          "timestamp":null,"title":"T","upload_date":"20240105","uploader":"Up","uploader_url":null})");
  EXPECT_EQ(invoke("get_workspace_video_publication", args, bin), (nlohmann::json{{"status", "ok"}, {"data", publication}}));
  EXPECT_EQ(invoke("get_workspace_video_publication", args, bin), (nlohmann::json{{"status", "ok"}, {"data", publication}}));
  EXPECT_EQ(invoke("get_workspace_cached_video_publication", args), (nlohmann::json{{"status", "ok"}, {"data", publication}}));

  // One run each: the second calls were answered from the stored row.
  EXPECT_EQ(base::testing::read_file_text(calls),
            "--ignore-config --no-plugin-dirs --no-playlist --skip-download --socket-timeout 10 --retries 1 --print "
            "%(description)j -- https://www.bilibili.com/video/BV1xx411c7mD\n"
            "--ignore-config --no-plugin-dirs --no-playlist --skip-download --dump-single-json --socket-timeout 10 "
            "--retries 1 -- https://www.bilibili.com/video/BV1xx411c7mD\n");
}

}  // namespace
}  // namespace veltra::desktop
