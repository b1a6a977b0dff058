// The bare error codes of video acquisition.
#include "veltra/core/acquisition/acquisition_errors.hpp"

#include <gtest/gtest.h>

namespace veltra::core {
namespace {

TEST(AcquisitionErrors, WholeTextIsTheCode) {
  EXPECT_EQ(video_download_failed().message, "VIDEO_DOWNLOAD_FAILED");
  EXPECT_EQ(video_download_failed().code(), "VIDEO_DOWNLOAD_FAILED");
  EXPECT_EQ(video_download_invalid_url().message, "VIDEO_DOWNLOAD_INVALID_URL");
  EXPECT_EQ(video_download_invalid_url().code(), "VIDEO_DOWNLOAD_INVALID_URL");
  // A caller that adds a detail writes "CODE: detail".
  EXPECT_EQ(base::Error::with_code(video_download_failed_code, "x").message, "VIDEO_DOWNLOAD_FAILED: x");
}

}  // namespace
}  // namespace veltra::core
