// The YouTube session file and cookie copies against real files.
#include "veltra/core/config/youtube_session.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "veltra/test_support/temp_app_paths.hpp"
#include "veltra/test_support/test_files.hpp"
#include "veltra/base/files/app_paths.hpp"
#include "veltra/core/config/config_store.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/uuid.hpp"

namespace veltra::core::youtube {
namespace {

using base::testing::file_mode;
using base::testing::read_file_text;
using base::testing::write_file_text;

class YoutubeSessionTest : public base::testing::TempAppPathsTest {
 protected:
  void SetUp() override {
    base::set_process_locale("en");
    ASSERT_TRUE(init_config_store().has_value());
  }
  std::filesystem::path youtube_dir() const { return config.local_data_dir / "youtube"; }
  void write_session_text(const std::string& text) { write_file_text(youtube_dir() / "session.json", text); }
  std::string storage_text() const { return base::translate("rust.youtube.storage"); }
};

TEST_F(YoutubeSessionTest, SaveReadDeleteRoundTripInPrivateFiles) {
  EXPECT_FALSE(read_youtube_session().value().has_value());
  EXPECT_TRUE(delete_youtube_session().has_value());
  Session session{{"UC1", "Name"}, "", "", 0, "", true};
  ASSERT_TRUE(save_youtube_session(session).has_value());
  EXPECT_EQ(read_file_text(youtube_dir() / "session.json"),
            R"({"account":{"id":"UC1","name":"Name"},"access_token":"","refresh_token":"","expires_at":0,"client_id":"","local_cookies":true})");
  EXPECT_EQ(file_mode(youtube_dir()), 0700u);
  EXPECT_EQ(file_mode(youtube_dir() / "session.json"), 0600u);
  EXPECT_EQ(read_youtube_session().value(), session);
  ASSERT_TRUE(delete_youtube_session().has_value());
  EXPECT_FALSE(read_youtube_session().value().has_value());
}

TEST_F(YoutubeSessionTest, ReadingRulesAndSizeLimit) {
  write_session_text(R"({"account":{"id":"a","name":"b"}})");
  auto only_account = read_youtube_session().value().value();
  EXPECT_EQ(only_account, (Session{{"a", "b"}, "", "", 0, "", false}));

  for (const std::string bad : {R"({"access_token":"x"})", R"({"account":{"id":"a","name":"b"},"expires_at":1.5e9})",
                                R"({"account":{"id":"a","name":"b"},"local_cookies":null})"}) {
    write_session_text(bad);
    auto r = read_youtube_session();
    ASSERT_FALSE(r.has_value()) << bad;
    EXPECT_EQ(r.error().message, storage_text());
  }

  std::string base = R"({"account":{"id":"a","name":"b"}})";
  std::string exact = base + std::string(kSessionFileMaxBytes - base.size(), ' ');
  write_session_text(exact);
  EXPECT_TRUE(read_youtube_session().has_value());
  write_session_text(exact + " ");
  auto over = read_youtube_session();
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().message, storage_text());
}

TEST_F(YoutubeSessionTest, YoutubeHostsAndBrowsers) {
  struct Case {
    const char* link;
    bool youtube;
  };
  const Case cases[] = {{"https://www.youtube.com/watch?v=x", true}, {"https://youtube.com/", true},
                        {"https://m.YouTube.com/x", true},          {"https://youtu.be/abc", true},
                        {"https://notyoutube.com/watch", false},    {"https://youtube.com.evil.net/", false},
                        {"not a url", false},                       {"https://example.com/", false}};
  for (const Case& c : cases) EXPECT_EQ(is_youtube_link(c.link), c.youtube) << c.link;
  EXPECT_TRUE(is_supported_cookie_browser("chrome").has_value());
  auto brave = is_supported_cookie_browser("brave");
  ASSERT_FALSE(brave.has_value());
  EXPECT_EQ(brave.error().message, "INVALID_ARGUMENT");
  EXPECT_FALSE(is_supported_cookie_browser("Chrome").has_value());
}

TEST_F(YoutubeSessionTest, ExportCopiesTheBrowsersCookieFilePrivately) {
  std::filesystem::create_directories(youtube_dir());
  const std::string cookies = "# Netscape HTTP Cookie File\n.youtube.com\tTRUE\t/\tTRUE\t0\tSID\tsecret\n";
  std::ofstream(youtube_dir() / "chrome.cookies", std::ios::binary) << cookies;
  const auto out = dir.path() / "downloads";

  ASSERT_TRUE(set_config_value("settings.video_download_cookies", {{"kind", "browser"}, {"browser", "chrome"}}));
  auto copy = export_youtube_cookie_file("https://music.youtube.com/watch?v=1", out);
  ASSERT_TRUE(copy.has_value());
  ASSERT_TRUE(copy->has_value());
  std::string name = (*copy)->filename().string();
  EXPECT_TRUE(name.starts_with("youtube-") && name.ends_with(".cookies")) << name;
  EXPECT_TRUE(base::is_uuid(name.substr(8, 36))) << name;
  EXPECT_EQ(read_file_text(**copy), cookies);
  EXPECT_EQ(file_mode(**copy), 0600u);
  EXPECT_EQ(file_mode(out), 0700u);
  EXPECT_EQ(export_youtube_cookie_file("https://example.com/v", out).value(), std::nullopt);

  ASSERT_TRUE(set_config_value("settings.video_download_cookies", {{"kind", "browser"}, {"browser", "brave"}}));
  EXPECT_EQ(export_youtube_cookie_file("https://youtu.be/1", out).value(), std::nullopt);
  ASSERT_TRUE(set_config_value("settings.video_download_cookies", {{"kind", "none"}}));
  EXPECT_EQ(export_youtube_cookie_file("https://youtu.be/1", out).value(), std::nullopt);

  std::filesystem::remove(youtube_dir() / "chrome.cookies");
  std::filesystem::create_directory(youtube_dir() / "chrome.cookies");
  ASSERT_TRUE(set_config_value("settings.video_download_cookies", {{"kind", "browser"}, {"browser", "chrome"}}));
  EXPECT_EQ(export_youtube_cookie_file("https://youtu.be/1", out).value(), std::nullopt);
}

}  // namespace
}  // namespace veltra::core::youtube
