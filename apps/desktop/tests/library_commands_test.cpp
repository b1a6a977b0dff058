// The library commands from outside: a seeded workspace (application database, workspace database and
// vector database on real files) driven through `Veltra --invoke` with a private home, as a new user's
// front end would; the managed-state seams (text embedder, media indexer) through the dispatcher; and
// the JSON form of the shot and highlight records.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bindings/dispatcher.hpp"
#include "commands/library_commands.hpp"
#include "dispatch_support.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/process/child_process.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/core/config/config_store.hpp"
#include "veltra/core/indexing/media_indexer.hpp"
#include "veltra/core/search/shot_search_query.hpp"
#include "veltra/core/workspace_media/workspace_locations.hpp"
#include "veltra/models/shots/video_shot_store.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::desktop::commands {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::vector<float> direction(float angle) {
  std::vector<float> v(models::keyframe_gemma_embedding_dimension, 0.0F);
  v[0] = std::cos(angle);
  v[1] = std::sin(angle);
  return v;
}

// A private home with one registered workspace "library" holding an indexed video "clips/a.mp4" (two
// shots, two selected automatic highlights and a manual one), a lightly indexed "b.mp3" and a failed
// "c.mp4".
class SeededWorkspace {
 public:
  SeededWorkspace() {
    fs::create_directories(folder_ / "clips");
    std::ofstream(folder_ / "clips" / "a.mp4") << "video";
    std::ofstream(folder_ / "notes.txt") << "text";
    fs::create_directories(local_data_dir());
    auto registered = models::register_workspace_folder(app_database(), folder_.string());
    EXPECT_TRUE(registered) << registered.error().message;
    if (registered) workspace_ = *registered;

    auto database = core::resolve_workspace_db_path(folder_.string());
    EXPECT_TRUE(database);
    EXPECT_TRUE(base::prepare_database(*database, base::MAIN_SCHEMA_SQL));
    base::Connection db = base::testing::open_or_die(*database);
    base::testing::run_script(db, fmt::format(R"sql(
INSERT INTO project_spaces (id, name, local_path) VALUES ({0}, 'library', '{1}');
INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type, duration_ms) VALUES
  (10, {0}, '{1}/clips/a.mp4', 'a.mp4', 'video', 61234),
  (11, {0}, '{1}/b.mp3', 'b.mp3', 'audio', NULL),
  (12, {0}, '{1}/c.mp4', 'c.mp4', 'video', NULL);
INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value) VALUES
  (10, 'relative_path', 'clips/a.mp4'), (10, 'index_status', 'completed'),
  (11, 'relative_path', 'b.mp3'), (11, 'index_status', 'lightweight_completed'),
  (12, 'relative_path', 'c.mp4'), (12, 'index_status', 'failed');
INSERT INTO highlights (id, video_id, start_time, end_time, score, highlight_type, title, reason, source, selected) VALUES
  (1, 10, 1.5, 4.25, 0.75, 'funny', 'A joke', NULL, 'llm', 1),
  (2, 10, 0.0625, 1.0, 0.5, 'key', NULL, 'why', 'auto', 1),
  (3, 10, 5.0, 6.0, 0.5, 'key', NULL, NULL, 'manual', 1);
)sql",
                                              workspace_.id, folder_.string()));

    EXPECT_TRUE(base::ensure_sqlite_vec_extension());
    auto vectors_path = core::resolve_workspace_vector_db_path(folder_.string());
    EXPECT_TRUE(vectors_path);
    EXPECT_TRUE(base::prepare_database(*vectors_path, base::VECTOR_SCHEMA_SQL));
    base::Connection vectors = base::testing::open_or_die(*vectors_path);
    const std::vector<models::VideoShotInput> shots = {{"scene", 0, 0, 1000000, 0, 1000},
                                                       {"scene", 1, 1000000, 2000000, 1000, 2000}};
    const std::vector<models::VideoKeyframeInput> keyframes = {
        {"middle", "/t/a-0.jpg", direction(0.0F), 0, 500000, 500},
        {"middle", "/t/a-1.jpg", direction(0.3F), 1, 1500000, 1500}};
    auto replaced = models::replace_video_shots(vectors, 10, shots, keyframes,
                                                [](base::Connection&, std::int64_t) -> base::Result<void> { return {}; });
    EXPECT_TRUE(replaced) << (replaced ? "" : replaced.error().message);
    base::testing::run_script(vectors,
                              "UPDATE shots SET summary = 'A sunset', ocr_text = '  EXIT  ', asr_text = 'hello' "
                              "WHERE shot_index = 0");
  }

  fs::path data_home() const { return home_.path() / "data"; }
  fs::path local_data_dir() const { return data_home() / base::app_identifier(); }
  fs::path app_database() const { return local_data_dir() / base::database_file_name; }
  std::int32_t id() const { return workspace_.id; }
  const fs::path& folder() const { return folder_; }

  // One `Veltra --invoke` call: its exit code and its envelope.
  std::pair<int, json> invoke(const std::string& command, const json& arguments) const {
    base::RunOptions options;
    options.environment_set["HOME"] = home_.path().string();
    options.environment_set["XDG_DATA_HOME"] = data_home().string();
    options.environment_unset.push_back("SENTRY_DSN");
    auto run = base::run_process({VELTRA_DESKTOP_PATH, {"--invoke", command, arguments.dump()}}, options);
    EXPECT_TRUE(run) << (run ? "" : run.error().message);
    if (!run) return {-1, json()};
    EXPECT_FALSE(run->stdout_text.empty()) << command << ": " << run->stderr_text;
    return {run->status.exit_code.value_or(-1), json::parse(run->stdout_text)};
  }
  // The raw standard output of one call.
  std::string invoke_text(const std::string& command, const json& arguments) const {
    base::RunOptions options;
    options.environment_set["HOME"] = home_.path().string();
    options.environment_set["XDG_DATA_HOME"] = data_home().string();
    options.environment_unset.push_back("SENTRY_DSN");
    auto run = base::run_process({VELTRA_DESKTOP_PATH, {"--invoke", command, arguments.dump()}}, options);
    return run ? run->stdout_text : std::string();
  }

 private:
  base::TempDirectory home_;
  fs::path folder_ = home_.path() / "library";
  models::WorkspaceRecord workspace_;
};

json ok(json data) { return {{"status", "ok"}, {"data", std::move(data)}}; }
json error(std::string text) { return {{"status", "error"}, {"error", std::move(text)}}; }

TEST(LibraryCommandsFromOutside, ANewUserListsAndEditsTheSeededWorkspace) {
  SeededWorkspace ws;
  const std::int32_t id = ws.id();
  const std::string not_indexed = "Index this video before highlighting its shots.";

  // The exact text of one highlight: times in milliseconds with their fractions, nulls written.
  EXPECT_EQ(ws.invoke_text("list_workspace_video_highlights", {{"workspaceId", id}, {"relativePath", "clips/a.mp4"}}),
            R"({"status":"ok","data":[{"id":2,"startMs":62.5,"endMs":1000.0,"score":0.5,"highlightType":"key",)"
            R"("title":null,"reason":"why","contentScore":0.0,"emotionScore":0.0,"audioScore":0.0,"visualScore":0.0,)"
            R"("noveltyScore":0.0,"contextScore":0.0,"socialScore":0.0,"reactionScore":0.0,"source":"auto"},)"
            R"({"id":1,"startMs":1500.0,"endMs":4250.0,"score":0.75,"highlightType":"funny","title":"A joke",)"
            R"("reason":null,"contentScore":0.0,"emotionScore":0.0,"audioScore":0.0,"visualScore":0.0,)"
            R"("noveltyScore":0.0,"contextScore":0.0,"socialScore":0.0,"reactionScore":0.0,"source":"llm"}]})" "\n");

  auto [files_code, files] = ws.invoke("list_workspace_highlight_files", {{"workspaceId", id}});
  EXPECT_EQ(files_code, 0);
  ASSERT_EQ(files["data"].size(), 1u) << files;
  EXPECT_EQ(files["data"][0]["mediaFileId"], 10);
  EXPECT_EQ(files["data"][0]["relativePath"], "clips/a.mp4");
  EXPECT_EQ(files["data"][0]["filePath"], ws.folder().string() + "/clips/a.mp4");
  EXPECT_EQ(files["data"][0]["highlights"].size(), 2u);

  auto [shots_code, shots] = ws.invoke("list_workspace_video_shots", {{"workspaceId", id}, {"relativePath", "clips/a.mp4"}});
  EXPECT_EQ(shots_code, 0);
  ASSERT_EQ(shots["data"].size(), 2u) << shots;
  const json& first = shots["data"][0];
  EXPECT_EQ(first["summary"], "A sunset");
  EXPECT_EQ(first["ocrText"], "EXIT");
  EXPECT_EQ(first["asrText"], "hello");
  EXPECT_EQ(first["thumbnailPath"], "/t/a-0.jpg");
  EXPECT_EQ(first["faceClusterIds"], json::array());
  EXPECT_FALSE(shots["data"][1].contains("summary"));
  EXPECT_TRUE(shots["data"][1]["asrText"].is_null());
  const std::int32_t shot_id = first["id"].get<std::int32_t>();

  struct Call {
    std::string command;
    json arguments;
    json envelope;
  };
  const Call calls[] = {
      {"list_indexed_workspace_media_paths", {{"workspaceId", id}}, ok({"b.mp3", "clips/a.mp4"})},
      {"list_workspace_video_shots", {{"workspaceId", id}, {"relativePath", "c.mp4"}}, ok(json::array())},
      {"get_workspace_media_index_asset", {{"workspaceId", id}, {"relativePath", "c.mp4"}}, ok(nullptr)},
      {"mark_workspace_video_shots_highlighted",
       {{"workspaceId", id}, {"relativePath", "clips/a.mp4"}, {"shotIds", {shot_id, shot_id}}}, ok(1)},
      {"unmark_workspace_video_shots_highlighted",
       {{"workspaceId", id}, {"relativePath", "clips/a.mp4"}, {"shotIds", {shot_id}}}, ok(1)},
      {"mark_workspace_video_shots_highlighted",
       {{"workspaceId", id}, {"relativePath", "c.mp4"}, {"shotIds", json::array()}}, error(not_indexed)},
      {"delete_workspace_video_highlights",
       {{"workspaceId", id}, {"relativePath", "clips/a.mp4"}, {"highlightIds", {3, 2, 2}}}, ok(1)},
      {"delete_workspace_video_highlights",
       {{"workspaceId", id}, {"relativePath", "CLIPS/a.mp4"}, {"highlightIds", json::array()}}, error(not_indexed)},
      {"search_workspace_video_shots",
       {{"workspaceId", id}, {"relativePath", "clips/a.mp4"}, {"query", "sunset"}},
       error("Failed to embed the shot search query: text embedding is not available in this build yet")},
      {"search_workspace_video_shots", {{"workspaceId", id}, {"relativePath", "clips/a.mp4"}, {"query", "  "}},
       error("Enter some text to search the shots.")},
      {"create_workspace_file_index", {{"workspaceId", id}, {"relativePath", "notes.txt"}},
       error("Unsupported media file: " + fs::canonical(ws.folder() / "notes.txt").string())},
      {"create_workspace_file_index", {{"workspaceId", id}, {"relativePath", "clips/a.mp4"}},
       error(core::media_indexer_unavailable_error())},
      {"create_workspace_lightweight_indexes", {{"workspaceId", id}, {"relativePaths", {"../escape.mp4"}}},
       error("Media file is outside the summary space root: " + (ws.folder() / "../escape.mp4").string())},
      {"create_workspace_indexes", {{"workspaceId", id}}, error(core::media_indexer_unavailable_error())},
      {"list_workspace_highlight_files", {{"workspaceId", id + 50}},
       error(fmt::format("Failed to load workspace {}: no rows returned by a query that expected to return at least one row",
                         id + 50))},
  };
  for (const Call& c : calls) {
    auto [code, envelope] = ws.invoke(c.command, c.arguments);
    EXPECT_EQ(envelope, c.envelope) << c.command << " " << c.arguments;
    EXPECT_EQ(code, c.envelope["status"] == "ok" ? 0 : 1) << c.command;
  }
  auto asset = ws.invoke("get_workspace_media_index_asset", {{"workspaceId", id}, {"relativePath", "clips/a.mp4"}});
  EXPECT_EQ(asset.second["data"]["mediaFileId"], 10);
  EXPECT_EQ(asset.second["data"]["durationMs"], 61234);
  EXPECT_EQ(asset.second["data"]["metadata"]["index_status"], "completed");
  // The deletion left only the llm highlight listed.
  auto left = ws.invoke("list_workspace_video_highlights", {{"workspaceId", id}, {"relativePath", "clips/a.mp4"}});
  ASSERT_EQ(left.second["data"].size(), 1u);
  EXPECT_EQ(left.second["data"][0]["id"], 1);
}

// Answers the same vector for every text.
class FixedEmbedder : public core::TextEmbedder {
 public:
  base::Result<std::vector<float>> embed_text(std::string_view, std::string_view) override { return direction(0.3F); }
};

// Indexes every file as media file 7 and reports one step.
class OneStepIndexer : public core::MediaIndexer {
 public:
  base::Result<void> ensure_workspace_record(base::Connection&, const models::WorkspaceRecord&) override { return {}; }
  base::Result<core::MediaFileIndexOutcome> index_media_file(const core::MediaFileIndexJob& job) override {
    auto step = core::make_workspace_index_progress(job.workspace.id, "file_progress", {1, 0, 0, 131, 60},
                                                    job.relative_path, job.media_type, "Probed media metadata",
                                                    std::nullopt);
    if (auto sent = job.report_file_progress(step); !sent) return std::unexpected(sent.error());
    return core::MediaFileIndexOutcome{{7, job.relative_path, job.media_type, "created", std::nullopt}, false};
  }
  base::Result<core::BatchIndexResult> index_workspace_lightweight(const core::LightweightIndexJob&) override {
    return base::fail("not used");
  }
  base::Result<core::BatchIndexResult> index_workspace_media(const core::WorkspaceIndexJob&) override {
    return base::fail("not used");
  }
};

TEST(LibraryCommandsInProcess, RegisteredEmbedderAndIndexerAreUsed) {
  SeededWorkspace ws;
  base::ScopedAppStorageDir storage(ws.local_data_dir());
  base::ScopedAppPaths paths(base::AppPathsConfig::under(ws.data_home()));
  ASSERT_TRUE(core::init_config_store());

  bindings::AppContext context;
  std::vector<std::pair<std::string, json>> events;
  std::mutex events_mutex;
  context.emit_event = [&](std::string_view name, json payload) {
    std::lock_guard lock(events_mutex);
    events.emplace_back(std::string(name), std::move(payload));
  };
  context.states->manage<core::TextEmbedder>(std::make_shared<FixedEmbedder>());
  context.states->manage<core::MediaIndexer>(std::make_shared<OneStepIndexer>());
  bindings::Dispatcher dispatcher{context};

  const auto found = bindings::testing::call(dispatcher, "search_workspace_video_shots",
                                             {{"workspaceId", ws.id()}, {"relativePath", "clips/a.mp4"}, {"query", "x"}})
                         .wait();
  ASSERT_TRUE(found.ok) << found.value();
  ASSERT_EQ(found.value().size(), 2u);
  EXPECT_EQ(found.value()[0]["shotIndex"], 1);  // the nearer keyframe first

  const auto indexed =
      bindings::testing::call(dispatcher, "create_workspace_file_index",
                              {{"workspaceId", ws.id()}, {"relativePath", "clips/a.mp4"}})
          .wait();
  ASSERT_TRUE(indexed.ok) << indexed.value();
  EXPECT_EQ(indexed.value()["items"][0]["mediaFileId"], 7);
  EXPECT_EQ(indexed.value()["createdCount"], 1);
  std::vector<std::string> phases;
  for (const auto& [name, payload] : events) {
    EXPECT_EQ(name, "workspace-index-progress");
    phases.push_back(payload["phase"]);
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"started", "file_started", "file_progress", "file_completed", "completed"}));
  EXPECT_EQ(events[2].second["progressPercent"], 46);
  EXPECT_EQ(events[4].second["totalSteps"], 131);
}

TEST(LibraryRecords, AbsentShotDescriptionsAreLeftOutAndNonFiniteNumbersAreNull) {
  models::VideoShotRecord shot;
  shot.id = 5;
  shot.shot_index = 2;
  shot.start_ms = (std::int64_t{1} << 32) + 7;  // the low 32 bits are kept
  shot.end_ms = 9;
  shot.segment_source = "scene";
  shot.ocr_text = R"({"summary": "a", "scene": "b"})";
  EXPECT_EQ(base::write_json(to_workspace_video_shot(shot)),
            R"({"id":5,"shotIndex":2,"startMs":7,"endMs":9,"asrText":null,"isHighlighted":false,)"
            R"("segmentSource":"scene","thumbnailPath":null,"faceClusterIds":[]})");

  models::HighlightRow row;
  row.id = 3;
  row.start_time = 1.0625;
  row.end_time = 2.0;
  row.score = std::numeric_limits<double>::quiet_NaN();
  row.highlight_type = "key";
  row.source = "auto";
  auto highlight = to_workspace_video_highlight(row);
  ASSERT_TRUE(highlight);
  EXPECT_EQ(base::write_json(*highlight),
            R"({"id":3,"startMs":1062.5,"endMs":2000.0,"score":null,"highlightType":"key","title":null,)"
            R"("reason":null,"contentScore":null,"emotionScore":null,"audioScore":null,"visualScore":null,)"
            R"("noveltyScore":null,"contextScore":null,"socialScore":null,"reactionScore":null,"source":"auto"})");
  row.id = std::int64_t{1} << 31;
  EXPECT_EQ(to_workspace_video_highlight(row).error().message, "out of range integral type conversion attempted");
}

}  // namespace
}  // namespace veltra::desktop::commands
