// A workspace database for the transcript mark tests: transcripts 3 and 4 (of videos 7 and 8 in
// workspace 1), a test clock for the stamps that marking writes, the stamp a transcript carries, and
// a script that makes the next commit fail.
#pragma once

#include <cstdint>
#include <string_view>

#include <fmt/core.h>

#include "veltra/base/time/clock.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models::testing {

constexpr std::int64_t kTranscript = 3;
constexpr std::int64_t kOtherTranscript = 4;

// Workspace 1 with videos 7 and 8, and their transcripts 3 and 4, both stamped 100.
constexpr std::string_view kTranscriptsSql = R"sql(
INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', '/w/one');
INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type)
  VALUES (7, 1, '/w/one/a.mp4', 'a.mp4', 'video'), (8, 1, '/w/one/b.mp4', 'b.mp4', 'video');
INSERT INTO transcripts (id, project_space_id, media_file_id, updated_at) VALUES (3, 1, 7, 100), (4, 1, 8, 100);
)sql";

// Makes the next commit fail: touching a transcript adds a row whose foreign key is only checked at
// commit, and it points nowhere.
constexpr std::string_view kBlockCommitSql = R"sql(
CREATE TABLE commit_blocker (ref INTEGER REFERENCES transcripts(id) DEFERRABLE INITIALLY DEFERRED);
CREATE TRIGGER block_commit AFTER UPDATE OF updated_at ON transcripts
  BEGIN INSERT INTO commit_blocker (ref) VALUES (999); END;
)sql";

// The database filled with `fixture_sql` (the transcripts above, or a script that adds to them) and a
// test clock that the fixture's tests advance.
class TranscriptMarksTest : public base::testing::DatabaseTest {
 protected:
  explicit TranscriptMarksTest(std::string_view fixture_sql = kTranscriptsSql)
      : DatabaseTest({.fixture_sql = fixture_sql}) {}

  // The transcript's `updated_at`.
  std::int64_t transcript_stamp(std::int64_t transcript = kTranscript) {
    return base::testing::query_int(db(),
                                    fmt::format("SELECT updated_at FROM transcripts WHERE id = {}", transcript));
  }

  base::TestClock clock_;
  base::ScopedClock scoped_clock_{clock_};
};

}  // namespace veltra::models::testing
