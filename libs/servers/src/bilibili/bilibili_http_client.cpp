// The shared client of Bilibili web requests: libcurl options and one share handle.
#include "veltra/servers/bilibili/bilibili_http_client.hpp"

#include <curl/curl.h>

#include <mutex>
#include <string>

#include "veltra/base/i18n/messages.hpp"

namespace veltra::servers {

// libcurl's share handle with the locks it needs to be used from several threads at once.
struct BilibiliHttpClient::Shared {
  CURLSH* share = nullptr;
  std::mutex locks[CURL_LOCK_DATA_LAST];

  ~Shared() {
    if (share != nullptr) curl_share_cleanup(share);
  }
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Shared*>(self)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) { static_cast<Shared*>(self)->locks[data].unlock(); }
};

BilibiliHttpClient::BilibiliHttpClient(std::unique_ptr<Shared> shared) : shared_(std::move(shared)) {}
BilibiliHttpClient::~BilibiliHttpClient() = default;

void BilibiliHttpClient::configure(CURL* easy) const {
  std::string user_agent(kBilibiliUserAgent);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, user_agent.c_str());  // libcurl copies the text
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(
                                                 std::chrono::milliseconds(kBilibiliRequestTimeout).count()));
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SHARE, shared_->share);
}

base::Result<std::shared_ptr<const BilibiliHttpClient>> build_bilibili_http_client() {
  auto failure = [] { return base::fail(base::translate("rust.bilibili.request")); };
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return failure();
  auto shared = std::make_unique<BilibiliHttpClient::Shared>();
  shared->share = curl_share_init();
  if (shared->share == nullptr) return failure();
  bool ok = curl_share_setopt(shared->share, CURLSHOPT_LOCKFUNC, &BilibiliHttpClient::Shared::lock) == CURLSHE_OK &&
            curl_share_setopt(shared->share, CURLSHOPT_UNLOCKFUNC, &BilibiliHttpClient::Shared::unlock) == CURLSHE_OK &&
            curl_share_setopt(shared->share, CURLSHOPT_USERDATA, shared.get()) == CURLSHE_OK &&
            curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) == CURLSHE_OK &&
            curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
            curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK;
  if (!ok) return failure();
  return std::shared_ptr<const BilibiliHttpClient>(new BilibiliHttpClient(std::move(shared)));
}

base::Result<std::shared_ptr<const BilibiliHttpClient>> bilibili_http_client() {
  static const base::Result<std::shared_ptr<const BilibiliHttpClient>> client = build_bilibili_http_client();
  return client;
}

}  // namespace veltra::servers
