// The environment map and the front end's snapshot against the embedded file and a real process
// environment.
#include "veltra/env/environment/env.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include "veltra/base/json/json_reader.hpp"

namespace veltra::env {
namespace {

TEST(EmbeddedEnvFile, ParsesAndShipsNoCredentials) {
  auto map = parse_env_text(embedded_env_text());
  ASSERT_TRUE(map.has_value()) << map.error().message;
  EXPECT_EQ(map->at("PUBLIC_APP_ENV"), "production");
  EXPECT_EQ(map->at("PUBLIC_POSTHOG_PROJECT_TOKEN").size(), 48u);
  for (const auto& [name, value] : *map) {
    EXPECT_FALSE(name.ends_with("_SECRET_KEY") || name.ends_with("_ACCESS_KEY") || name.ends_with("_TOKEN_KEY") ||
                 name == "YOUTUBE_OAUTH_CLIENT_SECRET")
        << name;
  }
  EXPECT_TRUE(embedded_env_text().ends_with("\n"));
  EXPECT_TRUE(built_in_api_base_url().starts_with("https://"));
  EXPECT_FALSE(built_in_api_base_url().ends_with("/"));
}

TEST(EnvFileReader, CommentsBlanksRepeatsAndBadLines) {
  auto map = parse_env_text("# c\n\nA=1\nB=x=y\nA=2\nEMPTY=\n");
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(map->at("A"), "2");
  EXPECT_EQ(map->at("B"), "x=y");
  EXPECT_EQ(map->at("EMPTY"), "");
  auto bad = parse_env_text("A=1\nnot an assignment\n");
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().message.starts_with("Failed to parse env entry: "));
}

TEST(EnvMap, ProcessEnvironmentMergesAndBaseUrlIsForced) {
  ::unsetenv("SENTRY_DSN");
  EXPECT_EQ(get_public_env_value("PUBLIC_APP_ENV").value(), "production");
  EXPECT_EQ(get_public_env_value("PUBLIC_API_BASE_URL").value(), std::string(built_in_api_base_url()));
  ::setenv("PUBLIC_API_BASE_URL", "https://elsewhere.example", 1);
  EXPECT_EQ(get_public_env_value("PUBLIC_API_BASE_URL").value(), std::string(built_in_api_base_url()));
  ::setenv("SENTRY_DSN", "https://k@sentry.invalid/1", 1);
  EXPECT_EQ(get_env_value("SENTRY_DSN").value(), "https://k@sentry.invalid/1");
  ::setenv("PUBLIC_EXTRA_FLAG", "on", 1);
  ::setenv("VELTRA_NOT_IN_FILE", "x", 1);
  EXPECT_FALSE(get_env_value("VELTRA_NOT_IN_FILE").value().has_value());
  auto snapshot = app_env_snapshot();
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(snapshot->values.at("PUBLIC_EXTRA_FLAG"), "on");
  EXPECT_EQ(snapshot->values.at("PUBLIC_YOUTUBE_OAUTH_CLIENT_ID"), "");
  for (const char* hidden : {"SENTRY_DSN", "APP_NAME", "BUNNY_STORAGE_ZONE", "VELTRA_NOT_IN_FILE"}) {
    EXPECT_FALSE(snapshot->values.contains(hidden)) << hidden;
  }
}

TEST(EnvKeys, ValidationOrderAndPublicRestriction) {
  struct Case {
    const char* key;
    const char* error;
  };
  const Case cases[] = {
      {"   ", "Environment variable key cannot be empty"},
      {"public_x", "Environment variable keys may only contain uppercase letters, numbers, and underscores"},
      {"1abc", "Environment variable keys may only contain uppercase letters, numbers, and underscores"},
      {"1PUBLIC_X", "Environment variable keys cannot start with a number"},
      {"SENTRY_DSN", "Frontend env keys must start with PUBLIC_"},
      {"PUBLIC", "Frontend env keys must start with PUBLIC_"},
  };
  for (const Case& c : cases) {
    auto r = get_public_env_value(c.key);
    ASSERT_FALSE(r.has_value()) << c.key;
    EXPECT_EQ(r.error().message, c.error) << c.key;
  }
  EXPECT_FALSE(get_public_env_value("PUBLIC_").value().has_value());
  // A key with blanks passes the checks and then finds nothing.
  EXPECT_FALSE(get_env_value(" APP_NAME").value().has_value());
}

TEST(EnvKeys, PublicNamesBeginWithThePrefixExactly) {
  struct Case {
    std::string_view name;
    bool is_public;
  };
  const Case cases[] = {
      {"PUBLIC_B", true}, {"PUBLIC", false},    {"public_api", false}, {"PUBLIC_", true},
      {"SECRET_KEY", false}, {"PUBLIC_A", true}, {"XPUBLIC_A", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_public_env_name(c.name), c.is_public) << c.name;
}

TEST(EnvSnapshot, WritesProfileThenSortedPublicValues) {
  ::setenv("PUBLIC_AAA", "first", 1);
  auto snapshot = app_env_snapshot().value();
  std::string text = base::write_json(snapshot);
  EXPECT_TRUE(text.starts_with("{\"profile\":\"production\",\"values\":{\"PUBLIC_AAA\":\"first\",\"PUBLIC_ANALYTICS_ENABLED\":\"true\",\"PUBLIC_API_BASE_URL\":"))
      << text;
  auto back = base::read_record_from_text<AppEnvSnapshot>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->values, snapshot.values);
}

TEST(EnginePathOverride, EmptyOrUnsetGivesNothing) {
  ::unsetenv("MIRAVO_TESSARY_ENGINE");
  EXPECT_FALSE(engine_path_override().has_value());
  ::setenv("MIRAVO_TESSARY_ENGINE", "", 1);
  EXPECT_FALSE(engine_path_override().has_value());
  ::setenv("MIRAVO_TESSARY_ENGINE", "/opt/engine", 1);
  EXPECT_EQ(engine_path_override(), "/opt/engine");
}

}  // namespace
}  // namespace veltra::env

namespace veltra::env {
namespace {

TEST(EnvCommands, VersionSnapshotAndCrashReportDsn) {
  EXPECT_EQ(get_app_version(), "0.7.1");
  EXPECT_EQ(get_public_env()->profile, "production");
  auto settings = crash_report_settings_from_env();
  ::unsetenv("SENTRY_DSN");
  EXPECT_EQ(settings.read_dsn().value(), std::nullopt);  // the file's empty value is no DSN
  ::setenv("SENTRY_DSN", "https://key@sentry.invalid/7", 1);
  EXPECT_EQ(settings.read_dsn().value(), "https://key@sentry.invalid/7");
}

}  // namespace
}  // namespace veltra::env
