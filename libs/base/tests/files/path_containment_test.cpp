#include "veltra/base/files/path_containment.hpp"

#include <gtest/gtest.h>

namespace veltra::base {
namespace {

TEST(PathContainment, ComparesWholeComponentsAndIgnoresTrailingSeparators) {
  struct Case {
    const char* root;
    const char* path;
    bool within;
  };
  const Case cases[] = {
      {"/a/b", "/a/b", true},       {"/a/b", "/a/b/c", true},    {"/a/b/", "/a/b/c", true},
      {"/a/b", "/a/b/", true},      {"/a/b", "/a/bc", false},    {"/a/b", "/a", false},
      {"/a/b", "/x/a/b", false},    {"/", "/anything", true},    {"a/b", "a/b/c.mp4", true},
      {"/a/b", "a/b", false},       {"/a/b", "/a/b/../c", true},  // lexical: callers canonicalise first
  };
  for (const Case& c : cases) EXPECT_EQ(path_lies_within(c.root, c.path), c.within) << c.root << " ~ " << c.path;
}

}  // namespace
}  // namespace veltra::base
