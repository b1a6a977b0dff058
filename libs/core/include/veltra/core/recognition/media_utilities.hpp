// Small shared pieces of media and platform code: the cosine table of the perceptual frame hash, the
// one HTTP client configuration of all Bilibili web requests, and the conversion of a decoded RGB key
// frame into the inference engine's frame record.
//
// The table and the client are built on first use, exactly once per process (concurrent first users
// wait for the one build), and are read-only afterwards. A failed client build is final.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"

typedef void CURL;

namespace veltra::core {

// T[u][n] = cos(u * (2n + 1) * pi / 64): the first eight basis vectors of the 32-point DCT-II, not normalised.
using PhashDctTable = std::array<std::array<double, 32>, 8>;

// Computes the table.
PhashDctTable build_phash_dct_table();
// The process's table, built on first use.
const PhashDctTable& phash_dct_table();

inline constexpr std::string_view kBilibiliUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/133.0.0.0 "
    "Safari/537.36";
inline constexpr std::chrono::seconds kBilibiliRequestTimeout{30};

// The shared client of Bilibili web requests: a desktop-browser User-Agent, a 30-second total
// time-out, no redirect following, and one connection pool shared by every request that uses it.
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

// An 8-bit RGB image as the decoder returns it, borrowed.
struct RgbFrameView {
  std::span<const std::uint8_t> pixels;  // rows of 3 * width bytes
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The inference engine's frame record; owns its pixel bytes.
struct EngineFrameImage {
  std::vector<std::uint8_t> data;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;
  std::int32_t channels = 3;
};

// A copy of `frame` as the engine's record. Error: the translated
// "rust.shot_comprehend.error.invalid_dimensions" text when a size or the stride does not fit in 32 bits.
base::Result<EngineFrameImage> rgb_frame_to_engine_image(const RgbFrameView& frame);

}  // namespace veltra::core
