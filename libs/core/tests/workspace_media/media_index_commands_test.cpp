// The indexing commands against a registered workspace on real files, with a stand-in pipeline: the
// path checks that come before any event, the event sequence of one file's index, failures and
// emission failures, the lightweight registration's containment check, the options read from the
// settings, and the read side (indexed paths, one file's asset).
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/core/workspace_media/media_index_commands.hpp"
#include "workspace_media_fixture.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

class FakeIndexer : public MediaIndexer {
 public:
  std::optional<std::string> fail_with;
  bool updated_existing = false;
  std::vector<MediaFileIndexJob> file_jobs;
  std::vector<LightweightIndexJob> lightweight_jobs;
  std::vector<std::int32_t> repaired;

  base::Result<void> ensure_workspace_record(base::Connection& database, const models::WorkspaceRecord& workspace) override {
    if (database.query_value<std::int64_t>("SELECT COUNT(*) FROM media_files").value_or(-1) < 0) {
      return base::fail("the workspace database is not prepared");
    }
    repaired.push_back(workspace.id);
    return {};
  }
  base::Result<MediaFileIndexOutcome> index_media_file(const MediaFileIndexJob& job) override {
    file_jobs.push_back(job);
    if (job.step_timings) job.step_timings->record({"probe", 3, true});
    auto progress = make_workspace_index_progress(job.workspace.id, "file_progress", {1, 0, 0, 6, 3},
                                                  job.relative_path, job.media_type, "probing", std::nullopt);
    if (auto sent = job.report_file_progress(progress); !sent) return std::unexpected(sent.error());
    if (fail_with) return base::fail(*fail_with);
    return MediaFileIndexOutcome{{42, "stored/" + job.relative_path, job.media_type, "created", std::nullopt},
                                 updated_existing};
  }
  base::Result<BatchIndexResult> index_workspace_lightweight(const LightweightIndexJob& job) override {
    lightweight_jobs.push_back(job);
    BatchIndexResult result;
    result.workspace_id = job.workspace_id;
    result.discovered_count = static_cast<std::int32_t>(job.files.size());
    return result;
  }
  base::Result<BatchIndexResult> index_workspace_media(const WorkspaceIndexJob& job) override {
    BatchIndexResult result;
    result.workspace_id = job.workspace.id;
    return result;
  }
};

void write_file(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "media";
}

class MediaIndexCommands : public testing::WorkspaceMediaTest {
 protected:
  void SetUp() override {
    WorkspaceMediaTest::SetUp();
    write_file(folder_ / "clips" / "talk.MP4");
    write_file(folder_ / "song.mp3");
    write_file(folder_ / "notes.txt");
    write_file(dir_.path() / "outside.mp4");
    fs::create_directories(folder_ / "folder.mp4");
    fs::create_symlink(dir_.path() / "outside.mp4", folder_ / "link.mp4");
    fs::create_directory_symlink(dir_.path(), folder_ / "up");
  }

  FileIndexRequest request(std::string relative_path) {
    FileIndexRequest r;
    r.app_database = app_database_;
    r.workspace_id = workspace_.id;
    r.relative_path = std::move(relative_path);
    r.indexer = &indexer_;
    r.emit_progress = [this](const WorkspaceIndexProgress& p) -> base::Result<void> {
      events_.push_back(p);
      if (fail_emission_ == p.phase) return base::fail("Failed to emit workspace index progress event: closed");
      return {};
    };
    r.find_ffmpeg = [] { return base::Result<fs::path>(fs::path("/usr/bin/ffmpeg")); };
    r.flush_import_analytics = [this](std::int32_t id) { flushed_.push_back(id); };
    return r;
  }
  std::vector<std::string> phases() const {
    std::vector<std::string> out;
    for (const auto& e : events_) out.push_back(e.phase);
    return out;
  }

  FakeIndexer indexer_;
  std::vector<WorkspaceIndexProgress> events_;
  std::string fail_emission_;
  std::vector<std::int32_t> flushed_;
};

TEST_F(MediaIndexCommands, PathsAreCheckedBeforeAnyEvent) {
  const fs::path root = fs::canonical(folder_);
  const fs::path outside = fs::canonical(dir_.path() / "outside.mp4");
  struct Case {
    std::string relative_path;
    std::string error;
  };
  const Case cases[] = {
      {"../outside.mp4", "Media file is outside the summary space root: " + outside.string()},
      {outside.string(), "Media file is outside the summary space root: " + outside.string()},
      {"link.mp4", "Media file is outside the summary space root: " + outside.string()},
      {"up/outside.mp4", "Media file is outside the summary space root: " + outside.string()},
      {"folder.mp4", "Media file does not exist: " + (root / "folder.mp4").string()},
      {"notes.txt", "Unsupported media file: " + (root / "notes.txt").string()},
      {"missing.mp4", "Failed to resolve media file " + (root / "missing.mp4").string() + ": No such file or directory"},
      {"../missing.mp4", "Failed to resolve media file " + (root / "../missing.mp4").string() +
                             ": No such file or directory"},
  };
  for (const Case& c : cases) {
    auto indexed = create_workspace_file_index(request(c.relative_path));
    ASSERT_FALSE(indexed) << c.relative_path;
    EXPECT_EQ(indexed.error().message, c.error) << c.relative_path;
  }
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(indexer_.file_jobs.empty());
  EXPECT_TRUE(flushed_.empty());
}

TEST_F(MediaIndexCommands, OneFilesIndexReportsEveryPhaseAndAnswersTheFile) {
  auto indexed = create_workspace_file_index(request("clips/talk.MP4"));
  ASSERT_TRUE(indexed) << indexed.error().message;
  EXPECT_EQ(phases(), (std::vector<std::string>{"started", "file_started", "file_progress", "file_completed", "completed"}));
  for (const auto& e : events_) {
    EXPECT_EQ(e.workspace_id, workspace_.id);
    if (e.phase != "file_progress") {
      EXPECT_EQ(e.total_steps, 131) << e.phase;
    }
  }
  EXPECT_EQ(events_[0].current_file_path, "clips/talk.MP4");
  EXPECT_EQ(events_[0].current_media_type, "video");
  EXPECT_EQ(events_[0].current_step_label, "Preparing media files");
  EXPECT_EQ(events_[0].progress_percent, 0);
  EXPECT_EQ(events_[1].current_step_label, "Preparing file index");
  EXPECT_EQ(events_[3].current_file_path, "stored/clips/talk.MP4");
  EXPECT_EQ(events_[3].indexed_count, 1);
  EXPECT_EQ(events_[3].progress_percent, 100);
  EXPECT_EQ(events_[4].current_media_type, std::nullopt);
  EXPECT_EQ(events_[4].current_step_label, "Index complete");

  const BatchIndexResult expected{workspace_.id, 1, 1, 1, 0, 0, {},
                                  {{42, "stored/clips/talk.MP4", "video", "created", std::nullopt}}};
  EXPECT_EQ(*indexed, expected);
  ASSERT_EQ(indexer_.file_jobs.size(), 1u);
  const MediaFileIndexJob& job = indexer_.file_jobs[0];
  EXPECT_EQ(job.file_path, fs::canonical(folder_ / "clips" / "talk.MP4"));
  EXPECT_EQ(job.workspace_root, fs::canonical(folder_));
  EXPECT_EQ(job.ffmpeg, "/usr/bin/ffmpeg");
  EXPECT_EQ(indexer_.repaired, (std::vector<std::int32_t>{workspace_.id}));
  EXPECT_EQ(flushed_, (std::vector<std::int32_t>{workspace_.id}));

  // An updated record and an audio file's budget.
  indexer_.updated_existing = true;
  events_.clear();
  auto audio = create_workspace_file_index(request("song.mp3"));
  ASSERT_TRUE(audio) << audio.error().message;
  EXPECT_EQ(audio->created_count, 0);
  EXPECT_EQ(audio->updated_count, 1);
  EXPECT_EQ(events_.front().total_steps, 6);
}

TEST_F(MediaIndexCommands, APipelineFailureIsReportedThenAnswered) {
  indexer_.fail_with = "ffmpeg audio extraction failed";
  auto indexed = create_workspace_file_index(request("song.mp3"));
  ASSERT_FALSE(indexed);
  EXPECT_EQ(indexed.error().message, "ffmpeg audio extraction failed");
  EXPECT_EQ(phases(), (std::vector<std::string>{"started", "file_started", "file_progress", "file_failed", "completed"}));
  EXPECT_EQ(events_[3].message, "ffmpeg audio extraction failed");
  EXPECT_EQ(events_[3].failed_count, 1);
  EXPECT_EQ(events_[3].current_step_label, "Index step failed");
  EXPECT_EQ(events_[4].indexed_count, 0);
  EXPECT_EQ(events_[4].failed_count, 1);
  EXPECT_TRUE(flushed_.empty());
}

TEST_F(MediaIndexCommands, AFailedEmissionEndsTheCommandAtOnce) {
  // (A failed "file_progress" emission is the pipeline's failure: it is reported as "file_failed".)
  for (std::string phase : {"started", "file_started", "file_completed", "completed"}) {
    events_.clear();
    indexer_.file_jobs.clear();
    fail_emission_ = phase;
    auto indexed = create_workspace_file_index(request("song.mp3"));
    ASSERT_FALSE(indexed) << phase;
    EXPECT_EQ(indexed.error().message, "Failed to emit workspace index progress event: closed");
    EXPECT_EQ(events_.back().phase, phase);
    EXPECT_EQ(indexer_.file_jobs.empty(), phase == "started" || phase == "file_started") << phase;
  }
  EXPECT_TRUE(flushed_.empty());
}

TEST_F(MediaIndexCommands, WithoutAnIndexerTheCommandsSaySoAfterCheckingTheRequest) {
  FileIndexRequest r = request("song.mp3");
  r.indexer = nullptr;
  auto indexed = create_workspace_file_index(r);
  ASSERT_FALSE(indexed);
  EXPECT_EQ(indexed.error().message, media_indexer_unavailable_error());
  EXPECT_TRUE(events_.empty());
  r.relative_path = "notes.txt";
  EXPECT_EQ(create_workspace_file_index(r).error().message.rfind("Unsupported media file: ", 0), 0u);

  LightweightIndexRequest light{app_database_, workspace_.id, {"song.mp3"}, nullptr, {}, {}};
  EXPECT_EQ(create_workspace_lightweight_indexes(light).error().message, media_indexer_unavailable_error());
  EXPECT_EQ(create_workspace_indexes(app_database_, workspace_.id, nullptr, {}).error().message,
            media_indexer_unavailable_error());
  EXPECT_EQ(create_workspace_indexes(app_database_, workspace_.id + 9, &indexer_, {}).error().message.rfind(
                "Failed to load workspace ", 0),
            0u);
}

TEST_F(MediaIndexCommands, LightweightRegistrationKeepsEveryPathInsideTheWorkspace) {
  struct Case {
    std::vector<std::string> relative_paths;
    std::optional<std::string> refused;  // the path named by the error
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"song.mp3", "clips/talk.MP4", "not-yet-there.mp4"}, std::nullopt},
      {{"song.mp3", "../outside.mp4"}, (folder_ / "../outside.mp4").string()},
      {{(dir_.path() / "outside.mp4").string()}, (dir_.path() / "outside.mp4").string()},
      {{"link.mp4"}, fs::canonical(dir_.path() / "outside.mp4").string()},
      {{"up/elsewhere.mp4"}, (fs::canonical(dir_.path()) / "elsewhere.mp4").string()},
  };
  for (const Case& c : cases) {
    indexer_.lightweight_jobs.clear();
    flushed_.clear();
    LightweightIndexRequest light{app_database_, workspace_.id, c.relative_paths, &indexer_, {},
                                  [this](std::int32_t id) { flushed_.push_back(id); }};
    auto result = create_workspace_lightweight_indexes(light);
    if (c.refused) {
      ASSERT_FALSE(result) << c.relative_paths.back();
      EXPECT_EQ(result.error().message, "Media file is outside the summary space root: " + *c.refused);
      EXPECT_TRUE(indexer_.lightweight_jobs.empty());
      EXPECT_TRUE(flushed_.empty());
      continue;
    }
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->discovered_count, static_cast<std::int32_t>(c.relative_paths.size()));
    ASSERT_EQ(indexer_.lightweight_jobs.size(), 1u);
    std::vector<fs::path> expected;
    for (const auto& p : c.relative_paths) expected.push_back(folder_ / p);
    EXPECT_EQ(indexer_.lightweight_jobs[0].files, expected);
    EXPECT_EQ(indexer_.lightweight_jobs[0].database, database_);
    EXPECT_EQ(flushed_, (std::vector<std::int32_t>{workspace_.id}));
  }
}

TEST(MediaIndexOptions, VideoUnderstandingIsOffOnlyForAnExplicitFalse) {
  struct Case {
    std::optional<nlohmann::json> setting;
    bool understanding;
  };
  const Case cases[] = {
      {std::nullopt, true},
      {nlohmann::json(nullptr), true},
      {nlohmann::json::parse(R"({"autoVideoUnderstanding": false})"), false},
      {nlohmann::json::parse(R"({"autoVideoUnderstanding": true})"), true},
      {nlohmann::json::parse(R"({"autoVideoUnderstanding": "false"})"), true},
      {nlohmann::json::parse(R"({"faceRecognition": true})"), true},
      {nlohmann::json::parse(R"([false])"), true},
  };
  for (const Case& c : cases) {
    const MediaIndexOptions options = media_index_options_from_setting(c.setting);
    EXPECT_EQ(options.video_understanding, c.understanding) << (c.setting ? c.setting->dump() : "absent");
    EXPECT_FALSE(options.face_pass);
    EXPECT_EQ(options.text_embedding_model, "embeddinggemma-2-Q8_0.gguf");
    EXPECT_EQ(index_step_budget("video", options), c.understanding ? 131 : 107);
    EXPECT_EQ(index_step_budget("audio", options), 6);
  }
  EXPECT_EQ(index_step_budget("video", {.face_pass = true}), 233);
  EXPECT_EQ(index_progress_percent(1, 8), 13);  // 12.5 rounds away from zero
  EXPECT_EQ(index_progress_percent(3, 0), 0);
  EXPECT_EQ(index_progress_percent(9, 4), 100);
  EXPECT_EQ(index_progress_percent(-1, 4), 0);
}

TEST_F(MediaIndexCommands, TheReadSideListsIndexedPathsAndAnswersOneAsset) {
  add_media(10, "b.mp4", "completed");
  add_media(11, "a.mp4", std::nullopt);
  add_media(12, "c.mp4", "lightweight_completed");
  add_media(13, "d.mp4", "failed");
  add_media(14, "A.mp4", "completed");
  run("INSERT INTO project_spaces (id, name, local_path) VALUES (777, 'other', '/elsewhere')");
  add_media(20, "e.mp4", "completed", 777);
  run("INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value) VALUES "
      "(10, 'derived_audio_path', '/audio/b.wav')");

  auto paths = list_indexed_workspace_media_paths(app_database_, workspace_.id);
  ASSERT_TRUE(paths) << paths.error().message;
  EXPECT_EQ(*paths, (std::vector<std::string>{"A.mp4", "a.mp4", "b.mp4", "c.mp4"}));

  auto asset = get_workspace_media_index_asset(app_database_, workspace_.id, "b.mp4");
  ASSERT_TRUE(asset) << asset.error().message;
  ASSERT_TRUE(asset->has_value());
  EXPECT_EQ((*asset)->media_file_id, 10);
  EXPECT_EQ((*asset)->media_type, "video");
  EXPECT_EQ((*asset)->duration_ms, 61000);
  EXPECT_EQ((*asset)->derived_audio_path, "/audio/b.wav");
  EXPECT_EQ((*asset)->metadata.at("index_status"), "completed");

  for (std::string_view path : {"d.mp4", "B.mp4", "e.mp4", "missing.mp4"}) {
    auto none = get_workspace_media_index_asset(app_database_, workspace_.id, path);
    ASSERT_TRUE(none) << none.error().message;
    EXPECT_FALSE(none->has_value()) << path;
  }
  run("UPDATE media_files SET duration_ms = 3000000000 WHERE id = 10");
  auto too_long = get_workspace_media_index_asset(app_database_, workspace_.id, "b.mp4");
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().message, "out of range integral type conversion attempted");
}

}  // namespace
}  // namespace veltra::core
