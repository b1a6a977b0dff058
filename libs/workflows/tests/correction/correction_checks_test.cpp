// The checks of the AI correction run: distinct trimmed texts, integer lists and shared entries.
#include "veltra/workflows/correction/correction_checks.hpp"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace veltra::workflows {
namespace {

TEST(CorrectionChecks, DistinctTrimmedTexts) {
  DistinctTrimmedTexts run;
  std::vector<std::string> kept;
  for (std::string_view text : {"  teh ", "teh", "\u3000teh\t", "", "   ", "the", "The"}) {
    if (auto t = run.admit(text)) kept.push_back(*t);
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"teh", "the", "The"}));
  DistinctTrimmedTexts another;  // each run remembers its own texts
  EXPECT_EQ(another.admit("teh"), "teh");
}

TEST(CorrectionChecks, ListsAndEntries) {
  const std::array<std::int32_t, 3> a{1, 2, 3};
  const std::array<std::int32_t, 3> b{1, 3, 2};
  const std::array<std::int32_t, 2> c{1, 2};
  EXPECT_TRUE(equal_integer_lists(a, a));
  EXPECT_FALSE(equal_integer_lists(a, b));
  EXPECT_FALSE(equal_integer_lists(a, c));
  EXPECT_TRUE(equal_integer_lists({}, {}));

  struct EntryCase {
    CorrectionEntry entry;
    bool allow_digits;
    bool matches;
  };
  for (const EntryCase& e : {EntryCase{{3, "teh", "the"}, false, true}, EntryCase{{3, "teh", "the2"}, false, false},
                             EntryCase{{3, "teh", "the2"}, true, true}, EntryCase{{4, "teh", "the"}, false, false},
                             EntryCase{{3, "Teh", "the"}, false, false}, EntryCase{{3, "teh", "二"}, false, true}}) {
    EXPECT_EQ(correction_entry_matches(e.entry, 3, "teh", e.allow_digits), e.matches)
        << e.entry.position << " " << e.entry.first << " " << e.entry.second;
  }
}

}  // namespace
}  // namespace veltra::workflows
