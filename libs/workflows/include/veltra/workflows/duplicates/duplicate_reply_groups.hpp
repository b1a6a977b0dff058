// The duplicate groups of an AI duplicate-detection reply (`duplicates`: objects naming the sentence
// ids to remove and to keep) turned into the text ranges to delete. Each id to remove is handed, with
// its group's keep list, to a resolver that knows the sentences.
//
// Invariants: lenient reading: elements that are not objects are skipped, a list key that does not
// hold an array counts as absent, ids of any other form are left out; the order of groups and ids is
// kept and no range is merged or removed here (the same sentence may come back more than once).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltra::workflows {

// A sentence id as the model writes it: a non-negative JSON integer, or a string that, trimmed of white
// space, is decimal digits with an optional leading "+" within the unsigned 64-bit range.
std::optional<std::uint64_t> parse_segment_id(const nlohmann::json& value);

// The ids of one list of a group: the first key when it holds an array, else the second when it does,
// else none; elements that are not ids are left out.
std::vector<std::uint64_t> duplicate_group_ids(const nlohmann::json& group, const char* first_key,
                                               const char* second_key);

// Gives the text range that deletes sentence `remove_id`, keeping `keep_ids`, or nothing when the id
// names no sentence. `Range` is the resolver's own range type.
template <class Range>
using DuplicateRemovalResolver =
    std::function<std::optional<Range>(std::uint64_t remove_id, const std::vector<std::uint64_t>& keep_ids)>;

// The ranges to delete for every group of `duplicates`, in array order.
template <class Range>
std::vector<Range> duplicate_group_ranges(const nlohmann::json& duplicates,
                                          const DuplicateRemovalResolver<Range>& resolve_duplicate_removal) {
  std::vector<Range> ranges;
  if (!duplicates.is_array()) return ranges;
  for (const nlohmann::json& group : duplicates) {
    if (!group.is_object()) continue;
    const std::vector<std::uint64_t> remove = duplicate_group_ids(group, "remove_segment_ids", "removeSegmentIds");
    const std::vector<std::uint64_t> keep = duplicate_group_ids(group, "keep_segment_ids", "keepSegmentIds");
    for (std::uint64_t id : remove) {
      if (auto range = resolve_duplicate_removal(id, keep)) ranges.push_back(std::move(*range));
    }
  }
  return ranges;
}

}  // namespace veltra::workflows
