// The stored translations of transcripts (`subtitle_translations` in the workspace database): saving a
// transcript's translation into one target language, one translated text per transcript line.
//
// Invariants:
//   - A transcript has at most one text per line and target language (UNIQUE (source_segment_id,
//     target_language)); a saved translation covers every line of its transcript, each line once.
//   - A save replaces the transcript's translation into that language as a whole, in one transaction:
//     either every line of the new translation is stored, or the previous one stays exactly as it was.
//     Translations into other languages are never touched.
//   - Texts are stored byte for byte as given (not trimmed); a line whose text is only white space is
//     refused.
//   - Errors are plain English texts with SQLite's message after the step's prefix, except the one
//     localised message for source lines that do not match the transcript; nothing is logged.
//
// Workload: one call per finished translation (a few hundred to a few thousand lines), one write
// transaction on a connection the caller holds; statements come from the connection's cache.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// The translated text of one transcript line.
struct TranslatedSubtitleLine {
  std::int32_t segment_id = 0;
  std::string text;
};

// A transcript line as the translation's producer saw it: what the translation was made from.
struct TranslationSourceLine {
  std::int32_t segment_id = 0;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  std::string text;
};

// One save: the translation of `transcript_id` into `target_language`.
struct SubtitleTranslationSave {
  std::int32_t transcript_id = 0;
  std::string target_language;
  std::vector<TranslatedSubtitleLine> lines;  // in any order; one per line of the transcript
  // When given, the save goes ahead only if these are exactly the transcript's lines in order (same
  // ids, times and byte-identical texts), so a translation made for other lines is never stored.
  std::optional<std::vector<TranslationSourceLine>> source_lines;
};

// Replaces the translation of `save.transcript_id` into `save.target_language` by `save.lines`.
// Errors: "Subtitle translation is empty", "Subtitle translation does not cover every segment",
// "Subtitle translation contains empty text", "Subtitle translation references an invalid segment",
// the localised `rust.subtitle_translation.error.invalid_shared`, and "Failed to count subtitle
// segments: ", "Failed to begin translation save: ", "Failed to replace translation: ", "Failed to save
// translation: " or "Failed to commit translation: " with SQLite's message (the source-line query
// reports SQLite's message alone). On any error nothing is changed.
base::Result<void> save_subtitle_translation(base::Connection& connection, const SubtitleTranslationSave& save);

}  // namespace veltra::models
