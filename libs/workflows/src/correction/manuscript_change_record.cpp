// Reading the entries of an AI correction answer one by one.
#include "veltra/workflows/correction/manuscript_change_record.hpp"

#include <fmt/format.h>

#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/logging/log.hpp"

namespace veltra::workflows {

namespace {
constexpr std::string_view kLogTarget = "veltra::workflows::ai_correction";
}  // namespace

std::vector<ManuscriptChange> read_manuscript_change_entries(std::span<const base::JsonValue> entries) {
  std::vector<ManuscriptChange> changes;
  changes.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto change = base::read_record_from_value<ManuscriptChange>(entries[i]);
    if (!change) {
      VELTRA_LOG_WARN(kLogTarget, fmt::format("AI correction entry {} skipped: {}", i, change.error().text()));
      continue;
    }
    changes.push_back(std::move(*change));
  }
  return changes;
}

}  // namespace veltra::workflows

VELTRA_INSTANTIATE_RECORD(veltra::workflows::ManuscriptChange)
