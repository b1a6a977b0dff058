// A registered workspace on real files for the workspace media tests: an application database with the
// workspace's row, the workspace folder with its hidden directory, and its workspace database prepared
// with the main schema, into which a test writes media files and highlights.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/core/workspace_media/workspace_locations.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::core::testing {

class WorkspaceMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::set_process_locale("en");
    std::filesystem::create_directories(folder_);
    auto registered = models::register_workspace_folder(app_database_, folder_.string());
    ASSERT_TRUE(registered) << registered.error().message;
    workspace_ = *registered;
    auto database = resolve_workspace_db_path(folder_.string());
    ASSERT_TRUE(database) << database.error().message;
    database_ = *database;
    auto prepared = base::prepare_database(database_, base::MAIN_SCHEMA_SQL);
    ASSERT_TRUE(prepared) << prepared.error().message;
    connection_.emplace(base::testing::open_or_die(database_));
    run(fmt::format("INSERT INTO project_spaces (id, name, local_path) VALUES ({}, 'ws', '{}')", workspace_.id,
                    folder_.string()));
  }

  void run(const std::string& sql) { base::testing::run_script(*connection_, sql); }

  // A media file of the workspace with `relative_path` metadata (none: no such row) and an
  // `index_status` (none: no such row).
  void add_media(std::int64_t id, std::optional<std::string> relative_path,
                 std::optional<std::string> index_status = std::nullopt, std::int32_t workspace_id = 0,
                 std::string file_name = "") {
    if (file_name.empty()) file_name = fmt::format("file{}.mp4", id);
    run(fmt::format("INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type, duration_ms) "
                    "VALUES ({}, {}, '{}/{}', '{}', 'video', 61000)",
                    id, workspace_id == 0 ? workspace_.id : workspace_id, folder_.string(), id, file_name));
    if (relative_path) {
      run(fmt::format("INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value) "
                      "VALUES ({}, 'relative_path', '{}')",
                      id, *relative_path));
    }
    if (index_status) {
      run(fmt::format("INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value) "
                      "VALUES ({}, 'index_status', '{}')",
                      id, *index_status));
    }
  }

  base::TempDirectory dir_;
  std::filesystem::path app_database_ = dir_.path() / "app" / "db.sqlite";
  std::filesystem::path folder_ = dir_.path() / "ws";
  models::WorkspaceRecord workspace_;
  std::filesystem::path database_;
  std::optional<base::Connection> connection_;
};

}  // namespace veltra::core::testing
