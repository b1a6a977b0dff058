// Records of the video platforms: one entry of the built-in platform list that link parsing matches
// hosts against, and one cookie of a stored platform login (`storage/<platform>/session.json` is a JSON
// array of cookies).
//
// Invariants: two cookie forms read the same files: the web-login form (seven keys, `http_only`
// defaulting to false) used by the web logins, the Kuaishou session profile, the downloader's cookie
// export and the Xiaohongshu login; and the Bilibili client's form (six keys, no `http_only`). Both are
// named "SessionCookie" in their messages and skip unknown keys, so each reads the other's files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

// One entry of the built-in platform list; its `cookieDomain` and `labelKey` serve the front end and
// are skipped here.
struct Platform {
  std::string id;
  std::vector<std::string> domains;
  bool operator==(const Platform&) const = default;
};
constexpr auto describe_type(std::type_identity<Platform>) {
  return base::record<Platform>("Platform").fields(base::required_field("id", &Platform::id),
                                             base::required_field("domains", &Platform::domains));
}

// One cookie of a web-login session, written with its seven keys in declaration order.
struct SessionCookie {
  std::string domain;
  std::string path;
  std::string name;
  std::string value;
  bool secure = false;
  bool http_only = false;
  std::int64_t expires = 0;  // seconds since 1970-01-01, as the Netscape cookie files hold it
  bool operator==(const SessionCookie&) const = default;
};
constexpr auto describe_type(std::type_identity<SessionCookie>) {
  return base::record<SessionCookie>("SessionCookie")
      .fields(base::required_field("domain", &SessionCookie::domain), base::required_field("path", &SessionCookie::path),
              base::required_field("name", &SessionCookie::name), base::required_field("value", &SessionCookie::value),
              base::required_field("secure", &SessionCookie::secure), base::defaulted_field("http_only", &SessionCookie::http_only),
              base::required_field("expires", &SessionCookie::expires));
}

// One cookie of the Bilibili session file as the Bilibili client reads it.
struct BilibiliSessionCookie {
  std::string domain;
  std::string path;
  std::string name;
  std::string value;
  bool secure = false;
  std::int64_t expires = 0;
  bool operator==(const BilibiliSessionCookie&) const = default;
};
constexpr auto describe_type(std::type_identity<BilibiliSessionCookie>) {
  using C = BilibiliSessionCookie;
  return base::record<C>("SessionCookie")
      .fields(base::required_field("domain", &C::domain), base::required_field("path", &C::path), base::required_field("name", &C::name),
              base::required_field("value", &C::value), base::required_field("secure", &C::secure),
              base::required_field("expires", &C::expires));
}

}  // namespace veltra::core

// Built once, in src/acquisition/platform_session_records.cpp.
VELTRA_EXTERN_RECORD(veltra::core::Platform)
VELTRA_EXTERN_RECORD(veltra::core::SessionCookie)
VELTRA_EXTERN_RECORD(veltra::core::BilibiliSessionCookie)
