// Fixtures of the workspace media tests: tiny clips made with the real ffmpeg, a registered workspace
// in a temporary application database, and indexed media rows in its workspace database.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/process/child_process.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/media/media_file_store.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::core::testing {

// Makes a `seconds`-long 64x48 test clip at `path` with ffmpeg; extra output arguments before the path.
inline void make_clip(const std::filesystem::path& path, double seconds = 1.0,
                      std::vector<std::string> codec_arguments = {"-c:v", "libx264", "-pix_fmt", "yuv420p"}) {
  std::filesystem::create_directories(path.parent_path());
  std::vector<std::string> arguments = {"-y",  "-v", "error", "-f", "lavfi", "-i",
                                        "testsrc=size=64x48:rate=10:duration=" + std::to_string(seconds)};
  arguments.insert(arguments.end(), codec_arguments.begin(), codec_arguments.end());
  arguments.push_back(path.string());
  auto output = base::run_process({"ffmpeg", arguments});
  ASSERT_TRUE(output) << output.error().message;
  ASSERT_TRUE(output->status.success()) << output->stderr_text;
}

// A workspace folder registered in an application database, both in one temporary directory.
struct WorkspaceFixture {
  base::TempDirectory dir;
  std::filesystem::path app_database = dir.path() / "app" / "db.sqlite";
  std::filesystem::path root = dir.path() / "space";
  std::int64_t id = 0;

  WorkspaceFixture() {
    std::filesystem::create_directories(app_database.parent_path());
    std::filesystem::create_directories(root);
    auto record = models::register_workspace_folder(app_database, root.string());
    EXPECT_TRUE(record) << record.error().message;
    if (record) id = record->id;
    // The workspace database keeps its own row of the workspace, which media and source rows refer to.
    base::Connection connection = workspace_db();
    auto mirrored = connection.execute("INSERT INTO project_spaces (id, name, local_path) VALUES (?, 'space', ?)", id,
                                       root.string());
    EXPECT_TRUE(mirrored) << mirrored.error().message;
  }

  std::filesystem::path db_path() const { return base::workspace_file_db_path(root).value(); }

  base::Connection workspace_db() const {
    auto connection = models::open_media_files_database(db_path());
    EXPECT_TRUE(connection) << connection.error().message;
    return std::move(*connection);
  }

  // Registers `relative` as an indexed media file with `metadata` (plus its relative path entry).
  std::int64_t index_media(const std::string& relative, std::optional<std::int64_t> duration_ms,
                           models::MediaFileMetadata metadata = {}, const std::string& media_type = "video") const {
    base::Connection connection = workspace_db();
    models::MediaFileUpsert file;
    file.project_space_id = id;
    file.file_path = (root / relative).string();
    file.file_name = std::filesystem::path(relative).filename().string();
    file.media_type = media_type;
    file.duration_ms = duration_ms;
    file.import_source = "workspace_batch_index";
    file.timestamp = 1'700'000'000;
    auto media_id = models::upsert_media_file(connection, file);
    EXPECT_TRUE(media_id) << media_id.error().message;
    metadata["relative_path"] = relative;
    auto replaced = models::replace_media_file_metadata(connection, *media_id, metadata, 1'700'000'000);
    EXPECT_TRUE(replaced) << replaced.error().message;
    return *media_id;
  }
};

}  // namespace veltra::core::testing
