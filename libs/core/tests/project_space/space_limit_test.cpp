// The limit setting, the bytes a download reserves and the mapping of media errors to user texts.
#include "veltra/core/project_space/space_limit.hpp"

#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/core/project_space/space_protection.hpp"

namespace veltra::core {
namespace {

TEST(ProjectSpaceLimit, AcceptsWholeGigabytesFromOneToNineMillion) {
  EXPECT_EQ(parse_project_space_limit_gb(std::nullopt).value(), 200'000'000'000u);
  EXPECT_EQ(parse_project_space_limit_gb(nlohmann::json::parse("1")).value(), 1'000'000'000u);
  EXPECT_EQ(parse_project_space_limit_gb(nlohmann::json::parse("9000000")).value(), 9'000'000'000'000'000u);
  EXPECT_EQ(parse_project_space_limit_gb(nlohmann::json(std::int64_t{5})).value(), 5'000'000'000u);

  const std::string message = base::translate("space.invalid_limit", "en");
  for (const char* text : {"0", "9000001", "-5", "1.5", "200.0", "\"200\"", "null", "true", "[200]", "{\"gb\":200}",
                           "18446744073709551615"}) {
    auto parsed = parse_project_space_limit_gb(nlohmann::json::parse(text));
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error().message, message) << text;
  }
}

TEST(ProjectSpaceLimit, DownloadReservesWhatTheTargetStillLacks) {
  constexpr std::uint64_t GB = kBytesPerProjectSpaceGb;
  struct Case {
    std::uint64_t limit;
    std::optional<std::uint64_t> expected;
    std::uint64_t present;
    std::uint64_t needed;
  };
  const Case cases[] = {
      {kDefaultProjectSpaceLimitBytes, std::nullopt, 0, 67'108'864},
      {2 * GB, std::nullopt, 0, 20'000'000},
      {2 * GB, std::nullopt, 5 * GB, 20'000'000},
      {100 * GB, 10 * GB, 4 * GB, 6 * GB},
      {100 * GB, 10 * GB, 12 * GB, 0},
      {100 * GB, 10 * GB, 10 * GB, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(download_space_needed(c.limit, c.expected, c.present), c.needed) << c.limit << " " << c.present;
  }
}

TEST(ProjectMediaErrorMessage, KeepsProductTextsAndHidesTheRest) {
  const std::string io_en = base::translate("space.io", "en");
  const std::string insufficient_en = base::translate("space.insufficient", "en");
  struct Case {
    std::string error;
    std::string shown;
  };
  const Case english[] = {
      {"VIDEO_DOWNLOAD_NETWORK: timed out", "VIDEO_DOWNLOAD_NETWORK: timed out"},
      {"XIAOYUZHOU_LOGIN_REQUIRED", "XIAOYUZHOU_LOGIN_REQUIRED"},
      {"__task_execution_paused__", "__task_execution_paused__"},
      {insufficient_en, insufficient_en},
      {base::translate("space.restore_conflict", "en"), base::translate("space.restore_conflict", "en")},
      {"No such file or directory", io_en},
      {"database is locked", io_en},
      {"xiaoyuzhou_login_required", io_en},
  };
  for (const Case& c : english) EXPECT_EQ(project_media_error_message(c.error), c.shown) << c.error;

  base::set_process_locale("zh");
  EXPECT_EQ(project_media_error_message(insufficient_en), base::translate("space.io", "zh"));
  EXPECT_EQ(project_media_error_message(base::translate("space.insufficient", "zh")),
            base::translate("space.insufficient", "zh"));
  base::set_process_locale("en");
}

}  // namespace
}  // namespace veltra::core
