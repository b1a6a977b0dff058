// The web-address check of a summary's resource items.
#include "veltra/workflows/summary/resource_links.hpp"

#include <gtest/gtest.h>

namespace veltra::workflows {
namespace {

TEST(ResourceLinks, WebResourceLinks) {
  struct Case {
    std::string_view section;
    std::string_view item;
    bool link;
  };
  for (const Case& c : {
           Case{"resources", R"({"url":"https://example.com/tool"})", true},
           Case{"resources", R"({"url":"http://example.com"})", true},
           Case{"resources", R"({"url":"HTTPS://EXAMPLE.COM/x"})", true},
           Case{"resources", R"({"url":"ftp://example.com/file"})", false},
           Case{"resources", R"({"name":"Tool"})", false},
           Case{"resources", R"({"url":3})", false},
           Case{"resources", R"({"url":""})", false},
           Case{"resources", R"({"url":"example.com/tool"})", false},
           Case{"resources", R"({"url":"/relative/path"})", false},
           Case{"resources", R"({"url":"https://"})", false},
           Case{"resources", R"({"url":"mailto:someone@example.com"})", false},
           Case{"notes", R"({"url":"https://example.com"})", false},
           Case{"Resources", R"({"url":"https://example.com"})", false},
           Case{"resources", R"("https://example.com")", false},
       }) {
    EXPECT_EQ(is_web_resource_link(c.section, base::JsonValue::parse(c.item)), c.link) << c.section << " " << c.item;
  }
}

}  // namespace
}  // namespace veltra::workflows
