#include "veltra/base/text/uuid.hpp"

#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

namespace veltra::base {
namespace {

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

TEST(UuidV4, HasTheCanonicalLowerCaseFormWithVersionAndVariantBits) {
  for (int n = 0; n < 1000; ++n) {
    const std::string id = uuid_v4();
    ASSERT_EQ(id.size(), 36u) << id;
    for (std::size_t i = 0; i < id.size(); ++i) {
      if (i == 8 || i == 13 || i == 18 || i == 23) {
        ASSERT_EQ(id[i], '-') << id;
      } else {
        ASSERT_TRUE(is_lower_hex(id[i])) << id;
      }
    }
    EXPECT_EQ(id[14], '4') << id;                                   // version 4
    EXPECT_NE(std::string_view("89ab").find(id[19]), std::string_view::npos) << id;  // RFC 4122
    EXPECT_TRUE(is_uuid(id)) << id;
  }
}

TEST(UuidV4, IsUniqueAcrossManyCalls) {
  std::unordered_set<std::string> seen;
  for (int n = 0; n < 5000; ++n) {
    EXPECT_TRUE(seen.insert(uuid_v4()).second);
  }
}

TEST(IsUuid, AcceptsOnlyTheHyphenatedForm) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"3f2b8c1e-9a4d-4e6f-b2a1-0c5d7e8f9a1b", true},
      {"3F2B8C1E-9A4D-4E6F-B2A1-0C5D7E8F9A1B", true},
      {"00000000-0000-0000-0000-000000000000", true},
      {"6ba7b810-9dad-11d1-80b4-00c04fd430c8", true},   // version 1
      {"", false},
      {"3f2b8c1e9a4d4e6fb2a10c5d7e8f9a1b", false},      // no hyphens
      {"{3f2b8c1e-9a4d-4e6f-b2a1-0c5d7e8f9a1b}", false},
      {" 3f2b8c1e-9a4d-4e6f-b2a1-0c5d7e8f9a1b", false},
      {"3f2b8c1e-9a4d-4e6f-b2a1-0c5d7e8f9a1", false},   // one digit short
      {"3f2b8c1e-9a4d-4e6f-b2a1-0c5d7e8f9a1g", false},  // not hex
      {"3f2b8c1e-9a4d-4e6f-b2a1-0c5d7e8f9a1b0", false},
      {"3f2b8c1e9-a4d-4e6f-b2a1-0c5d7e8f9a1b", false},  // hyphen misplaced
      {std::string("3f2b8c1e-9a4d-4e6f-b2a1-0c5d7e8f9a1\0", 36), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_uuid(c.text), c.valid) << c.text;
  }
}

}  // namespace
}  // namespace veltra::base
