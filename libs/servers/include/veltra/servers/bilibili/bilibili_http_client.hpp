// The one HTTP client configuration of all Bilibili web requests: a desktop-browser User-Agent, a
// 30-second total time-out, no redirect following, and one connection pool shared by every request.
//
// The process's client is built on first use, exactly once (concurrent first users wait for the one
// build), and is read-only afterwards. A failed build is final.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "veltra/base/errors/result.hpp"

typedef void CURL;

namespace veltra::servers {

inline constexpr std::string_view kBilibiliUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/133.0.0.0 "
    "Safari/537.36";
inline constexpr std::chrono::seconds kBilibiliRequestTimeout{30};

// The shared client of Bilibili web requests. Safe to use from several threads at once: the shared
// pool is guarded by its own locks.
class BilibiliHttpClient {
 public:
  ~BilibiliHttpClient();
  BilibiliHttpClient(const BilibiliHttpClient&) = delete;
  BilibiliHttpClient& operator=(const BilibiliHttpClient&) = delete;

  // Applies the client's settings and shared pool to a libcurl easy handle about to be performed.
  void configure(CURL* easy) const;

 private:
  friend base::Result<std::shared_ptr<const BilibiliHttpClient>> build_bilibili_http_client();
  struct Shared;
  explicit BilibiliHttpClient(std::unique_ptr<Shared> shared);
  std::unique_ptr<Shared> shared_;
};

// A new client; error: the translated "rust.bilibili.request" text.
base::Result<std::shared_ptr<const BilibiliHttpClient>> build_bilibili_http_client();
// The process's client (or its stored build error), built on first use.
base::Result<std::shared_ptr<const BilibiliHttpClient>> bilibili_http_client();

}  // namespace veltra::servers
