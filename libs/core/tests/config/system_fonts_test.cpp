// The system font list: ordering and de-duplication rules, and a real fontconfig listing.
#include "veltra/core/config/system_fonts.hpp"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "veltra/test_support/temp_directory.hpp"

namespace veltra::core {
namespace {

TEST(SystemFonts, SortsByLowerCaseAndDropsAsciiCaseRepeats) {
  using V = std::vector<std::string>;
  EXPECT_EQ(sort_font_families({"Zeta", "alpha", "Beta"}), (V{"alpha", "Beta", "Zeta"}));
  EXPECT_EQ(sort_font_families({"Arial", "arial", "Arial"}), (V{"Arial"}));
  EXPECT_EQ(sort_font_families({"arial", "Arial"}), (V{"arial"}));
  // Non-ASCII letters that differ only in case sort together and both stay.
  EXPECT_EQ(sort_font_families({"\xC3\x89t\xC3\xA9", "b", "\xC3\xA9t\xC3\xA9"}),
            (V{"b", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}));
  EXPECT_EQ(sort_font_families({}), V{});
}

TEST(SystemFonts, ListsFontconfigFamiliesSortedAndUnique) {
  auto fonts = get_system_fonts();
  ASSERT_TRUE(fonts.has_value()) << fonts.error().message;
  EXPECT_EQ(*fonts, sort_font_families(*fonts));
  for (const std::string& name : *fonts) EXPECT_FALSE(name.empty());
}

TEST(SystemFonts, EmptyFontConfigurationGivesEmptyList) {
  base::TempDirectory dir;
  auto conf = dir / "fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?><fontconfig><dir>" << (dir / "none").string()
                      << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>";
  ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  auto fonts = enumerate_system_fonts();
  ASSERT_TRUE(fonts.has_value());
  EXPECT_TRUE(fonts->empty());
}

}  // namespace
}  // namespace veltra::core
