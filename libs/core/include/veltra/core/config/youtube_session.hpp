// The YouTube folder of the application local data directory: the connected account's session file
// `session.json`, the per-browser exported cookie files `<browser>.cookies`, and the private copy of
// a cookie file that each YouTube download gets.
//
// Invariants: the folder is 0700 and every file written here is 0600, replaced whole through a
// unique temporary file, fsync and rename; secrets (tokens, cookies) are never logged; a session file
// over 65536 bytes is refused unread. Failures are the localised text of `rust.youtube.storage` (or
// `rust.youtube.cookies_read`) without the system's detail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "veltra/base/json/record.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::core::youtube {

inline constexpr std::size_t kSessionFileMaxBytes = 65536;
inline constexpr std::string_view kMainDomain = "youtube.com";
inline constexpr std::string_view kShortLinkDomain = "youtu.be";

struct YoutubeAccount {
  std::string id;
  std::string name;
  bool operator==(const YoutubeAccount&) const = default;
};

// The stored session of the connected YouTube account.
struct Session {
  YoutubeAccount account;
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_at = 0;
  std::string client_id;
  bool local_cookies = false;
  bool operator==(const Session&) const = default;
};

constexpr auto describe_type(std::type_identity<YoutubeAccount>) {
  return base::record<YoutubeAccount>("YoutubeAccount")
      .fields(base::required_field("id", &YoutubeAccount::id), base::required_field("name", &YoutubeAccount::name));
}

constexpr auto describe_type(std::type_identity<Session>) {
  return base::record<Session>("Session").fields(
      base::required_field("account", &Session::account), base::defaulted_field("access_token", &Session::access_token),
      base::defaulted_field("refresh_token", &Session::refresh_token), base::defaulted_field("expires_at", &Session::expires_at),
      base::defaulted_field("client_id", &Session::client_id), base::defaulted_field("local_cookies", &Session::local_cookies));
}

// `<local data>/youtube/session.json`; nothing is created.
base::Result<std::filesystem::path> youtube_session_path();

// The stored session, or nullopt when there is no session file.
base::Result<std::optional<Session>> read_youtube_session();

// Replaces the session file with `session` as one line of compact JSON (0600 in a 0700 folder).
base::Result<void> save_youtube_session(const Session& session);

// Removes the session file; a missing file is no error.
base::Result<void> delete_youtube_session();

// Nothing for "edge", "chrome" and "firefox"; the code "INVALID_ARGUMENT" for any other name.
base::Result<void> is_supported_cookie_browser(std::string_view browser);

// The exported cookie file of `browser` when it is a supported browser and the file is an existing
// regular file; nullopt otherwise (the browser setting stays as it is).
base::Result<std::optional<std::filesystem::path>> resolve_youtube_cookie_file(std::string_view browser);

// True when `link` parses as a URL whose host is the main domain, a subdomain of it, or the
// short-link domain.
bool is_youtube_link(std::string_view link);

// For a YouTube link whose download-cookie setting names a browser with an exported cookie file: a
// byte-for-byte private copy "youtube-<uuid>.cookies" (0600) in `directory`, which the caller removes
// after its download. nullopt in every other case.
base::Result<std::optional<std::filesystem::path>> export_youtube_cookie_file(std::string_view link,
                                                                        const std::filesystem::path& directory);

}  // namespace veltra::core::youtube

// Built once, in src/config/youtube_session.cpp.
VELTRA_EXTERN_RECORD(veltra::core::youtube::YoutubeAccount)
VELTRA_EXTERN_RECORD(veltra::core::youtube::Session)
