// The Bilibili client settings against a loopback server.
#include "veltra/servers/bilibili/bilibili_http_client.hpp"

#include <curl/curl.h>
#include <httplib.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace veltra::servers {
namespace {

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
}  // namespace veltra::servers
