// The DCT table values, the key-frame conversion limits and the Bilibili client settings against a
// loopback server.
#include "veltra/core/recognition/media_utilities.hpp"

#include <curl/curl.h>
#include <httplib.h>

#include <thread>

#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"

namespace veltra::core {
namespace {

TEST(PhashDctTable, KnownEntries) {
  const PhashDctTable& t = phash_dct_table();
  EXPECT_EQ(&t, &phash_dct_table());
  for (double v : t[0]) EXPECT_EQ(v, 1.0);
  EXPECT_NEAR(t[1][0], 0.99879546, 1e-8);
  EXPECT_NEAR(t[1][31], -0.99879546, 1e-8);
  EXPECT_NEAR(t[7][31], -0.94154407, 1e-8);
}

TEST(RgbFrameConversion, DimensionLimits) {
  base::set_process_locale("en");
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    bool ok;
  };
  const Case cases[] = {{715'827'882, 1, true},  {715'827'883, 1, false}, {1, 2'147'483'647, true},
                        {1, 2'147'483'648u, false}, {2'147'483'648u, 1, false}, {0, 0, true}};
  for (const Case& c : cases) {
    auto image = rgb_frame_to_engine_image({{}, c.width, c.height});
    EXPECT_EQ(image.has_value(), c.ok) << c.width << "x" << c.height;
    if (image) {
      EXPECT_EQ(image->stride, static_cast<std::int64_t>(3) * c.width);
      EXPECT_EQ(image->channels, 3);
    } else {
      EXPECT_EQ(image.error().message, "Key frame dimensions are unsupported: " + std::to_string(c.width) + "x" +
                                           std::to_string(c.height));
    }
  }
  const std::uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
  auto copy = rgb_frame_to_engine_image({pixels, 2, 1});
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->data, std::vector<std::uint8_t>(std::begin(pixels), std::end(pixels)));
  EXPECT_NE(copy->data.data(), pixels);
}

TEST(BilibiliHttpClient, SendsUserAgentAndDoesNotFollowRedirects) {
  httplib::Server server;
  std::string seen_agent;
  server.Get("/redirect", [&](const httplib::Request& req, httplib::Response& res) {
    seen_agent = req.get_header_value("User-Agent");
    res.set_redirect("/target");
  });
  server.Get("/target", [](const httplib::Request&, httplib::Response& res) { res.set_content("followed", "text/plain"); });
  server.set_keep_alive_max_count(1);
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();

  auto client = bilibili_http_client();
  ASSERT_TRUE(client.has_value());
  EXPECT_EQ(client->get(), bilibili_http_client()->get());
  CURL* easy = curl_easy_init();
  (*client)->configure(easy);
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/redirect";
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  std::string body;
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  });
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  ASSERT_EQ(curl_easy_perform(easy), CURLE_OK);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(easy);
  server.stop();
  thread.join();
  EXPECT_EQ(status, 302);
  EXPECT_EQ(body.find("followed"), std::string::npos);
  EXPECT_EQ(seen_agent, kBilibiliUserAgent);
  EXPECT_EQ(kBilibiliUserAgent.size(), 117u);
}

}  // namespace
}  // namespace veltra::core
