// Speaker rows against a real workspace database: name rules, creating and reusing speakers (also by
// two processes at once), loading with segment counts, and the two voice-profile listings.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/models/speakers/speaker_store.hpp"
#include "veltra/test_support/child_processes.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::models {
namespace {

namespace fs = std::filesystem;
using base::testing::query_int;
using base::testing::query_strings;
using base::testing::run_script;

constexpr std::int64_t kWorkspace = 1;
constexpr std::int64_t kOtherWorkspace = 2;

constexpr std::string_view kWorkspacesSql =
    "INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', '/w/one'), (2, 'two', '/w/two');";

class SpeakerStore : public ::testing::Test {
 protected:
  void SetUp() override {
    auto path = base::workspace_file_db_path(root_);
    ASSERT_TRUE(path) << path.error().message;
    db_path_ = *path;
    auto opened = open_speakers_database(db_path_);
    ASSERT_TRUE(opened) << opened.error().message;
    connection_.emplace(std::move(*opened));
    run_script(db(), kWorkspacesSql);
  }
  base::Connection& db() { return *connection_; }
  std::int64_t create(std::int64_t workspace, const std::string& name, std::optional<std::string> profile = {}) {
    auto id = insert_speaker_row(db(), {.workspace_id = workspace, .display_name = name, .speaker_code = std::nullopt, .voice_profile_json = profile});
    EXPECT_TRUE(id) << id.error().message;
    return id ? *id : -1;
  }

  base::TempDirectory temp_;
  fs::path root_ = temp_.path();
  fs::path db_path_;
  std::optional<base::Connection> connection_;
};

TEST(SpeakerNames, TrimUnicodeWhiteSpaceAndRejectBlankNames) {
  struct Case {
    std::string name;
    std::optional<std::string> expected;  // none: "Speaker name cannot be empty"
  };
  const std::vector<Case> cases = {
      {"Alice", "Alice"},
      {"  Alice \t", "Alice"},
      {"\u3000Bob\u00A0\u2028", "Bob"},
      {"Mary Ann", "Mary Ann"},
      {"alice", "alice"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\t\t", std::nullopt},
      {"\n\u3000", std::nullopt},
  };
  for (const Case& c : cases) {
    auto result = validate_speaker_name(c.name);
    if (c.expected) {
      ASSERT_TRUE(result) << c.name;
      EXPECT_EQ(*result, *c.expected);
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().message, "Speaker name cannot be empty");
    }
  }
}

TEST(SpeakerIds, NarrowToI32OrNameTheColumn) {
  struct Case {
    std::int64_t value;
    std::optional<std::int32_t> expected;
    std::string error;
  };
  const std::vector<Case> cases = {
      {0, 0, ""},
      {2147483647, 2147483647, ""},
      {-2147483648LL, -2147483647 - 1, ""},
      {2147483648LL, std::nullopt, "speaker.id is out of i32 range: 2147483648"},
      {-2147483649LL, std::nullopt, "speaker.id is out of i32 range: -2147483649"},
  };
  for (const Case& c : cases) {
    auto id = checked_i32_id("speaker.id", c.value);
    if (c.expected) {
      ASSERT_TRUE(id) << c.value;
      EXPECT_EQ(*id, *c.expected);
    } else {
      ASSERT_FALSE(id) << c.value;
      EXPECT_EQ(id.error().message, c.error);
    }
  }
}

TEST_F(SpeakerStore, GetOrCreateReusesExactNamesOnly) {
  struct Call {
    std::int64_t workspace;
    std::string name;
    int speaker;  // calls with the same number must give the same id, different numbers different ids
  };
  const std::vector<Call> calls = {
      {kWorkspace, "  Alice  ", 0}, {kWorkspace, "Alice", 0},      {kWorkspace, "alice", 1},
      {kWorkspace, "\tAlice\u3000", 0}, {kOtherWorkspace, "Alice", 2}, {kWorkspace, "Ali ce", 3},
  };
  std::vector<std::int64_t> ids(4, -1);
  for (const Call& call : calls) {
    auto id = get_or_create_speaker(db(), call.workspace, call.name);
    ASSERT_TRUE(id) << call.name << ": " << id.error().message;
    if (ids[call.speaker] == -1) {
      for (std::int64_t other : ids) EXPECT_NE(other, *id) << call.name;
      ids[call.speaker] = *id;
    }
    EXPECT_EQ(*id, ids[call.speaker]) << call.name;
  }
  EXPECT_EQ(query_strings(db(), "SELECT display_name FROM speakers ORDER BY id"),
            (std::vector<std::string>{"Alice", "alice", "Alice", "Ali ce"}));
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM speakers WHERE speaker_code IS NULL AND voice_profile_json IS NULL"),
            4);
}

TEST_F(SpeakerStore, GetOrCreateLeavesAnExistingSpeakerUnchanged) {
  const std::int64_t id = create(kWorkspace, "Alice", R"({"speakerModel":"m"})");
  run_script(db(), "UPDATE speakers SET created_at = 5, updated_at = 6, speaker_code = 'S1';");
  auto again = get_or_create_speaker(db(), kWorkspace, " Alice ");
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, id);
  EXPECT_EQ(query_strings(db(), "SELECT created_at || '|' || updated_at || '|' || speaker_code || '|' || "
                                "voice_profile_json FROM speakers"),
            (std::vector<std::string>{R"(5|6|S1|{"speakerModel":"m"})"}));
}

TEST_F(SpeakerStore, BlankNamesFailBeforeAnyQuery) {
  // A database without the table: any query would fail with SQLite's "no such table".
  base::Connection bare = base::testing::open_or_die(temp_ / "bare.sqlite");
  for (const char* name : {"", "   ", "\t\t\t"}) {
    auto id = get_or_create_speaker(bare, kWorkspace, name);
    ASSERT_FALSE(id) << '"' << name << '"';
    EXPECT_EQ(id.error().message, "Speaker name cannot be empty");
  }
  auto named = get_or_create_speaker(bare, kWorkspace, "Alice");
  ASSERT_FALSE(named);
  EXPECT_EQ(named.error().message, "Failed to query speaker id: no such table: speakers");
}

TEST_F(SpeakerStore, InsertStoresEveryFieldWithTheClockTime) {
  struct Case {
    std::int64_t clock_secs;
    std::int64_t stored_secs;
  };
  const std::vector<Case> cases = {{1'704'067'200, 1'704'067'200}, {-3600, 0}};
  int n = 0;
  for (const Case& c : cases) {
    base::TestClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(c.clock_secs))};
    base::ScopedClock scoped(clock);
    const std::string name = "Speaker " + std::to_string(n++);
    auto id = insert_speaker_row(db(), {.workspace_id = kWorkspace,
                                        .display_name = name,
                                        .speaker_code = "SPK_" + name,
                                        .voice_profile_json = R"({"a":1})"});
    ASSERT_TRUE(id) << id.error().message;
    EXPECT_EQ(query_strings(db(), "SELECT project_space_id || '|' || display_name || '|' || speaker_code || '|' || "
                                  "voice_profile_json || '|' || created_at || '|' || updated_at FROM speakers "
                                  "WHERE id = " + std::to_string(*id)),
              (std::vector<std::string>{"1|" + name + "|SPK_" + name + R"(|{"a":1}|)" +
                                        std::to_string(c.stored_secs) + "|" + std::to_string(c.stored_secs)}));
  }
}

TEST_F(SpeakerStore, InsertFailuresLeaveNoRow) {
  create(kWorkspace, "Alice");
  struct Case {
    std::int64_t workspace;
    std::string name;
    std::string error;
  };
  const std::vector<Case> cases = {
      {kWorkspace, "Alice",
       "Failed to create speaker: UNIQUE constraint failed: speakers.project_space_id, speakers.display_name"},
      {99, "Bob", "Failed to create speaker: FOREIGN KEY constraint failed"},
  };
  for (const Case& c : cases) {
    auto id = insert_speaker_row(db(), {c.workspace, c.name, std::nullopt, std::nullopt});
    ASSERT_FALSE(id) << c.name;
    EXPECT_EQ(id.error().message, c.error);
    EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM speakers"), 1);
  }
  // get_or_create reports a failed insert the same way.
  auto created = get_or_create_speaker(db(), 99, "Bob");
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().message, "Failed to create speaker: FOREIGN KEY constraint failed");
}

TEST_F(SpeakerStore, FindMatchesWorkspaceAndExactName) {
  const std::int64_t alice = create(kWorkspace, "Alice");
  create(kOtherWorkspace, "Bob");
  struct Case {
    std::int64_t workspace;
    std::string name;
    std::optional<std::int64_t> expected;
  };
  const std::vector<Case> cases = {
      {kWorkspace, "Alice", alice}, {kWorkspace, "alice", std::nullopt}, {kWorkspace, " Alice", std::nullopt},
      {kWorkspace, "Bob", std::nullopt}, {kOtherWorkspace, "Alice", std::nullopt},
  };
  for (const Case& c : cases) {
    auto id = find_speaker_id_by_name(db(), c.workspace, c.name);
    ASSERT_TRUE(id) << id.error().message;
    EXPECT_EQ(*id, c.expected) << c.workspace << " " << c.name;
  }
}

TEST_F(SpeakerStore, LoadCountsSegmentsOfEveryTranscript) {
  const std::int64_t alice = create(kWorkspace, "Alice");
  const std::int64_t bob = create(kWorkspace, "Bob");
  const std::int64_t carol = create(kOtherWorkspace, "Carol");
  run_script(db(),
             "INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) VALUES "
             "(1, 1, '/w/one/a.mp4', 'a.mp4', 'video');"
             "INSERT INTO transcripts (id, project_space_id, media_file_id) VALUES (1, 1, 1), (2, 1, 1);"
             "INSERT INTO transcript_segments (transcript_id, speaker_id, segment_index, start_ms, end_ms, text) "
             "VALUES (1, " + std::to_string(alice) + ", 0, 0, 1, 'a'), (1, " + std::to_string(alice) +
                 ", 1, 1, 2, 'b'), (2, " + std::to_string(alice) + ", 0, 0, 1, 'c'), (2, NULL, 1, 1, 2, 'd');");
  struct Case {
    std::int64_t workspace;
    std::int64_t speaker;
    std::optional<WorkspaceSpeakerRecord> expected;
  };
  const std::vector<Case> cases = {
      {kWorkspace, alice, WorkspaceSpeakerRecord{static_cast<std::int32_t>(alice), "Alice", 3}},
      {kWorkspace, bob, WorkspaceSpeakerRecord{static_cast<std::int32_t>(bob), "Bob", 0}},
      {kWorkspace, carol, std::nullopt},
      {kWorkspace, 12345, std::nullopt},
  };
  for (const Case& c : cases) {
    auto record = load_workspace_speaker(db(), c.workspace, c.speaker);
    ASSERT_TRUE(record) << record.error().message;
    EXPECT_EQ(*record, c.expected) << c.speaker;
  }
}

TEST_F(SpeakerStore, LoadRefusesAnIdOutsideI32) {
  run_script(db(), "INSERT INTO speakers (id, project_space_id, display_name) VALUES (4294967296, 1, 'Big');");
  auto record = load_workspace_speaker(db(), kWorkspace, 4294967296LL);
  ASSERT_FALSE(record);
  EXPECT_EQ(record.error().message, "Failed to load speaker 4294967296: speaker.id is out of i32 range: 4294967296");
}

TEST_F(SpeakerStore, RawListingSkipsBlankProfilesAndSortsWithoutCase) {
  create(kWorkspace, "bob", "B");
  create(kWorkspace, "Alice", "A");
  create(kWorkspace, "carol", "C");
  create(kWorkspace, "dave", "d1");
  create(kWorkspace, "Dave", "d2");
  create(kWorkspace, "empty", "");
  create(kWorkspace, "blank", "   ");
  create(kWorkspace, "none");
  create(kOtherWorkspace, "Aaron", "X");
  connection_.reset();  // the listing opens its own connection
  auto rows = list_speaker_voice_profiles_query(db_path_, kWorkspace);
  ASSERT_TRUE(rows) << rows.error().message;
  std::vector<std::string> listed;
  for (const StoredVoiceProfileRow& row : *rows) listed.push_back(row.display_name + "=" + row.voice_profile_json);
  EXPECT_EQ(listed, (std::vector<std::string>{"Alice=A", "bob=B", "carol=C", "dave=d1", "Dave=d2"}));
}

TEST_F(SpeakerStore, ListingsPassOpeningErrorsOn) {
  std::ofstream(temp_ / "file") << "x";
  const fs::path unusable = temp_ / "file" / "db.sqlite";
  auto expected = base::prepare_database(unusable, base::MAIN_SCHEMA_SQL);
  ASSERT_FALSE(expected);
  auto rows = list_speaker_voice_profiles_query(unusable, kWorkspace);
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().message, expected.error().message);
  auto opened = open_speakers_database(unusable);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message, expected.error().message);
}

TEST_F(SpeakerStore, ResolvedListingKeepsUsableVoiceprintsOnly) {
  auto speakers = workspace_speakers_dir(root_);
  ASSERT_TRUE(speakers) << speakers.error().message;
  EXPECT_EQ(*speakers, root_ / ".veltra" / "speakers");
  fs::create_directories(*speakers / "sub");
  for (const char* name : {"bob.spkr", "sub/bob.spkr", "bob.bin", "ann.wav", "zed.spkr"}) {
    std::ofstream(*speakers / name) << "x";
  }
  auto profile = [&](const std::string& model, const std::optional<std::string>& file) {
    std::string json = R"({"speakerModel":")" + model + R"(","sampleAudioPath":"s.wav")";
    if (file) json += R"(,"profilePath":")" + (*speakers / *file).string() + R"(")";
    return json + "}";
  };
  const std::string model = "/models/WeSpeaker-ResNet34-LM.gguf";
  create(kWorkspace, "bob", profile(model, "bob.spkr"));
  create(kWorkspace, "Ann", profile("wespeaker-resnet34-lm.gguf", "ann.wav"));
  create(kWorkspace, "nested", profile(model, "sub/bob.spkr"));
  create(kWorkspace, "binary", profile(model, "bob.bin"));
  create(kWorkspace, "other model", profile("/models/campplus.gguf", "zed.spkr"));
  create(kWorkspace, "no file", profile(model, std::nullopt));
  create(kWorkspace, "malformed", R"({"profilePath":"x"})");
  create(kOtherWorkspace, "elsewhere", profile(model, "zed.spkr"));
  connection_.reset();

  auto voiceprints = list_speaker_voice_profiles(root_, kWorkspace);
  ASSERT_TRUE(voiceprints) << voiceprints.error().message;
  const std::vector<UsableVoiceProfile> expected = {{"Ann", *speakers / "ann.wav"}, {"bob", *speakers / "bob.spkr"}};
  EXPECT_EQ(*voiceprints, expected);
}

TEST(SpeakerStoreProcesses, ConcurrentGetOrCreateEndsWithOneRowPerName) {
  base::TempDirectory temp;
  const fs::path db_path = temp / "db.sqlite";
  {
    auto connection = open_speakers_database(db_path);
    ASSERT_TRUE(connection) << connection.error().message;
    run_script(*connection, kWorkspacesSql);
  }
  constexpr int kNames = 40;
  const bool all_ok = base::testing::all_succeed_in_child_processes(2, [&](int) {
    auto connection = open_speakers_database(db_path);
    if (!connection) return false;
    for (int n = 0; n < kNames; ++n) {
      auto id = get_or_create_speaker(*connection, kWorkspace, "speaker " + std::to_string(n));
      if (!id) return false;
      auto found = find_speaker_id_by_name(*connection, kWorkspace, "speaker " + std::to_string(n));
      if (!found || *found != *id) return false;
    }
    return true;
  });
  EXPECT_TRUE(all_ok);
  base::Connection check = base::testing::open_or_die(db_path);
  EXPECT_EQ(query_int(check, "SELECT COUNT(*) FROM speakers"), kNames);
  EXPECT_EQ(query_int(check, "SELECT COUNT(DISTINCT display_name) FROM speakers"), kNames);
}

}  // namespace
}  // namespace veltra::models
