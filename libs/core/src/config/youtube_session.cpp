// The YouTube session file and the per-download cookie copies.
#include "veltra/core/config/youtube_session.hpp"

#include <curl/curl.h>

#include <memory>
#include <system_error>

#include "veltra/base/files/private_directory.hpp"
#include "config/store_files.hpp"
#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/files/atomic_file.hpp"
#include "veltra/core/config/config_store.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/uuid.hpp"

namespace veltra::core::youtube {
namespace {

std::unexpected<base::Error> storage_error() { return base::fail(base::translate("rust.youtube.storage")); }

base::Result<std::filesystem::path> youtube_dir() {
  auto local = base::app_local_data_dir();
  if (!local) return storage_error();
  return *local / "youtube";
}

std::optional<std::string> url_host(std::string_view link) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
  if (!url) return std::nullopt;
  std::string text(link);
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* host = nullptr;
  if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr) return std::nullopt;
  std::string result(host);
  curl_free(host);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (result.empty()) return std::nullopt;
  return result;
}

// The browser named by the download-cookie setting, when the setting is a browser setting.
std::optional<std::string> cookie_setting_browser(const std::optional<nlohmann::json>& setting) {
  if (!setting || !setting->is_object()) return std::nullopt;
  auto kind = setting->find("kind");
  auto browser = setting->find("browser");
  if (kind == setting->end() || !kind->is_string() || *kind != "browser") return std::nullopt;
  if (browser == setting->end() || !browser->is_string()) return std::nullopt;
  return browser->get<std::string>();
}

}  // namespace

base::Result<std::filesystem::path> youtube_session_path() {
  auto dir = youtube_dir();
  if (!dir) return dir;
  return *dir / "session.json";
}

base::Result<std::optional<Session>> read_youtube_session() {
  auto path = youtube_session_path();
  if (!path) return std::unexpected(path.error());
  auto text = detail::read_file_text(*path, kSessionFileMaxBytes);
  if (!text) {
    if (text.error() == std::errc::no_such_file_or_directory) return std::optional<Session>{};
    return storage_error();
  }
  if (text->size() > kSessionFileMaxBytes) return storage_error();
  auto session = base::read_record_from_text<Session>(*text);
  if (!session) return storage_error();
  return std::optional<Session>{std::move(*session)};
}

base::Result<void> save_youtube_session(const Session& session) {
  std::string text = base::write_json(session);
  auto path = youtube_session_path();
  if (!path) return std::unexpected(path.error());
  if (!base::ensure_private_directory(path->parent_path())) return storage_error();
  if (!base::write_file_atomically(*path, text, 0600)) return storage_error();
  return {};
}

base::Result<void> delete_youtube_session() {
  auto path = youtube_session_path();
  if (!path) return std::unexpected(path.error());
  std::error_code ec;
  std::filesystem::remove(*path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return storage_error();
  return {};
}

base::Result<void> is_supported_cookie_browser(std::string_view browser) {
  if (browser == "edge" || browser == "chrome" || browser == "firefox") return {};
  return base::fail_code("INVALID_ARGUMENT");
}

base::Result<std::optional<std::filesystem::path>> resolve_youtube_cookie_file(std::string_view browser) {
  if (!is_supported_cookie_browser(browser)) return std::optional<std::filesystem::path>{};
  auto dir = youtube_dir();
  if (!dir) return std::unexpected(dir.error());
  auto path = *dir / (std::string(browser) + ".cookies");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::optional<std::filesystem::path>{};
  return std::optional<std::filesystem::path>{std::move(path)};
}

bool is_youtube_link(std::string_view link) {
  auto host = url_host(link);
  if (!host) return false;
  std::string_view h = *host;
  return h == kMainDomain || h == kShortLinkDomain ||
         (h.size() > kMainDomain.size() && h.ends_with(kMainDomain) && h[h.size() - kMainDomain.size() - 1] == '.');
}

base::Result<std::optional<std::filesystem::path>> export_youtube_cookie_file(std::string_view link,
                                                                        const std::filesystem::path& directory) {
  using Path = std::optional<std::filesystem::path>;
  if (!is_youtube_link(link)) return Path{};
  auto setting = get_config_value(kVideoDownloadCookiesKey);
  if (!setting) return std::unexpected(setting.error());
  auto browser = cookie_setting_browser(*setting);
  if (!browser) return Path{};
  auto source = resolve_youtube_cookie_file(*browser);
  if (!source) return std::unexpected(source.error());
  if (!*source) return Path{};
  auto bytes = detail::read_file_text(**source);
  if (!bytes) return base::fail(base::translate("rust.youtube.cookies_read"));
  auto copy = directory / ("youtube-" + base::uuid_v4() + ".cookies");
  // A directory made here is private; an existing one belongs to the caller and keeps its mode.
  std::error_code ec;
  if (!std::filesystem::exists(directory, ec) && !base::ensure_private_directory(directory)) return storage_error();
  if (!base::write_file_atomically(copy, *bytes, 0600)) return storage_error();
  return Path{std::move(copy)};
}

}  // namespace veltra::core::youtube

VELTRA_INSTANTIATE_RECORD(veltra::core::youtube::YoutubeAccount)
VELTRA_INSTANTIATE_RECORD(veltra::core::youtube::Session)
