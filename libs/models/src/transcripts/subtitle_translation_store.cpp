// Saving transcript translations (see the header for the invariants).
#include "veltra/models/transcripts/subtitle_translation_store.hpp"

#include <string_view>
#include <tuple>
#include <utility>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kCountSegmentsSql = "SELECT COUNT(*) FROM transcript_segments WHERE transcript_id = ?";

constexpr std::string_view kSourceSegmentsSql =
    "SELECT id, start_ms, end_ms, text FROM transcript_segments WHERE transcript_id = ? ORDER BY segment_index";

constexpr std::string_view kDeleteTranslationSql =
    "DELETE FROM subtitle_translations WHERE source_transcript_id = ? AND target_language = ?";

// Inserts nothing when the segment does not exist or belongs to another transcript. No ON CONFLICT:
// the delete before it has cleared this transcript and language, so a conflict means a line listed
// twice, which must fail rather than overwrite the first.
constexpr std::string_view kInsertTranslationSql =
    "INSERT INTO subtitle_translations (source_transcript_id, source_segment_id, target_language, text) "
    "SELECT ?, id, ?, ? FROM transcript_segments WHERE id = ? AND transcript_id = ?";

constexpr std::string_view kInvalidSharedKey = "rust.subtitle_translation.error.invalid_shared";

using SegmentColumns = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::string>;

// True when `source` is, position by position, exactly the transcript's stored lines.
bool source_matches(const std::vector<TranslationSourceLine>& source, const std::vector<SegmentColumns>& stored) {
  if (source.size() != stored.size()) return false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const auto& [id, start_ms, end_ms, text] = stored[i];
    const TranslationSourceLine& line = source[i];
    if (line.segment_id != id || line.start_ms != start_ms || line.end_ms != end_ms || line.text != text) {
      return false;
    }
  }
  return true;
}

// Fails unless `source` equals the transcript's lines; a database error gives SQLite's text alone.
base::Result<void> check_source_lines(base::Connection& connection, std::int32_t transcript_id,
                                      const std::vector<TranslationSourceLine>& source) {
  auto statement = connection.prepare(kSourceSegmentsSql);
  if (!statement) return std::unexpected(statement.error());
  auto stored = statement->bind_all(transcript_id).fetch_all([](const base::Row& row) {
    return row.columns<std::int64_t, std::int64_t, std::int64_t, std::string>();
  });
  if (!stored) return std::unexpected(stored.error());
  if (!source_matches(source, *stored)) return base::fail(base::translate(kInvalidSharedKey));
  return {};
}

base::Result<void> insert_line(base::Connection& connection, const SubtitleTranslationSave& save,
                               const TranslatedSubtitleLine& line) {
  constexpr std::string_view prefix = "Failed to save translation: ";
  auto statement = connection.prepare(kInsertTranslationSql);
  if (!statement) return base::fail_with(prefix, statement.error());
  auto inserted =
      statement->bind_all(save.transcript_id, save.target_language, line.text, line.segment_id, save.transcript_id)
          .run();
  if (!inserted) return base::fail_with(prefix, inserted.error());
  if (connection.changes() != 1) return base::fail("Subtitle translation references an invalid segment");
  return {};
}

}  // namespace

base::Result<void> save_subtitle_translation(base::Connection& connection, const SubtitleTranslationSave& save) {
  if (base::trim_white_space(save.target_language).empty() || save.lines.empty()) {
    return base::fail("Subtitle translation is empty");
  }

  {
    constexpr std::string_view prefix = "Failed to count subtitle segments: ";
    auto statement = connection.prepare(kCountSegmentsSql);
    if (!statement) return base::fail_with(prefix, statement.error());
    auto count = statement->bind_all(save.transcript_id).fetch_one([](const base::Row& row) {
      return row.get<std::int64_t>(0);
    });
    if (!count) return base::fail_with(prefix, count.error());
    if (*count != static_cast<std::int64_t>(save.lines.size())) {
      return base::fail("Subtitle translation does not cover every segment");
    }
  }

  // Immediate: the write lock is taken (or refused) before anything is read, so the reads below and
  // the delete see one state and the delete cannot fail on a snapshot that went stale.
  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return base::fail_with("Failed to begin translation save: ", transaction.error());

  // Every early return below drops `transaction`, which rolls it back.
  if (save.source_lines) {
    if (auto checked = check_source_lines(connection, save.transcript_id, *save.source_lines); !checked) {
      return checked;
    }
  }

  {
    auto statement = connection.prepare(kDeleteTranslationSql);
    if (!statement) return base::fail_with("Failed to replace translation: ", statement.error());
    auto deleted = statement->bind_all(save.transcript_id, save.target_language).run();
    if (!deleted) return base::fail_with("Failed to replace translation: ", deleted.error());
  }

  for (const TranslatedSubtitleLine& line : save.lines) {
    if (base::trim_white_space(line.text).empty()) return base::fail("Subtitle translation contains empty text");
    if (auto inserted = insert_line(connection, save, line); !inserted) return inserted;
  }

  if (auto committed = transaction->commit(); !committed) {
    return base::fail_with("Failed to commit translation: ", committed.error());
  }
  return {};
}

}  // namespace veltra::models
