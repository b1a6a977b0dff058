// Source links, publications and descriptions of downloaded workspace videos.
#include "veltra/core/workspace_media/video_publication.hpp"

#include <curl/curl.h>

#include <memory>
#include <utility>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/core/acquisition/video_platforms.hpp"
#include "veltra/core/config/config_store.hpp"
#include "veltra/core/config/youtube_session.hpp"
#include "veltra/core/video_cache/video_cache_store.hpp"
#include "veltra/core/workspace_media/video_cards.hpp"
#include "veltra/core/workspace_media/workspace_media_paths.hpp"
#include "veltra/models/favorites/favorite_video_store.hpp"
#include "veltra/models/video_notes/source_video_store.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWorkspaceCommandsTarget = "veltra::commands::workspace";
constexpr std::string_view kDownloadFailed = "VIDEO_DOWNLOAD_FAILED";

// The publication members a metadata snapshot delivers.
constexpr std::string_view kSnapshotMembers[] = {"id",        "title",       "description", "uploader",
                                                 "upload_date", "uploader_url", "channel_url", "thumbnail",
                                                 "channel",   "duration",    "timestamp"};

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The lower-case host of an absolute URL, or nothing.
std::optional<std::string> url_host(std::string_view link) {
  if (link.find('\0') != std::string_view::npos) return std::nullopt;
  const std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
  if (!url) return std::nullopt;
  const std::string text(link);
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
  char* raw = nullptr;
  if (curl_url_get(url.get(), CURLUPART_HOST, &raw, 0) != CURLUE_OK || raw == nullptr) return std::nullopt;
  std::string host(raw);
  curl_free(raw);
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return host;
}

// The workspace's canonical root, after loading the workspace row.
struct OpenedWorkspace {
  fs::path root;
  base::Connection connection;
};

base::Result<OpenedWorkspace> open_workspace_video_cache(const fs::path& app_database, std::int64_t workspace_id) {
  auto workspace = models::get_workspace_by_id(app_database, workspace_id);
  if (!workspace) return std::unexpected(workspace.error());
  auto root = canonical_workspace_root(workspace->local_path);
  if (!root) return std::unexpected(root.error());
  auto connection = open_video_cache(*root);
  if (!connection) return std::unexpected(connection.error());
  return OpenedWorkspace{std::move(*root), std::move(*connection)};
}

// Logs `error` under `prefix` and answers the localised `key`.
template <class T>
base::Result<T> user_failure(std::string_view prefix, std::string_view key, const base::Error& error) {
  VELTRA_LOG_WARN(kWorkspaceCommandsTarget, std::string(prefix) + error.message);
  return base::fail(base::translate(key));
}

base::Result<nlohmann::json> parse_stored_json(const std::string& text) {
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return base::fail("Stored publication is not valid JSON: " + text);
  return value;
}

bool has_usable_thumbnail(const nlohmann::json& publication) {
  if (!publication.is_object()) return false;
  const auto it = publication.find("thumbnail");
  return it != publication.end() && it->is_string() &&
         !base::trim_white_space(it->get_ref<const std::string&>()).empty();
}

base::Result<CookieSelection> choose_cookies(const CookieSelector& select_cookies, std::string_view link,
                                            const fs::path& root) {
  if (!select_cookies) return CookieSelection{};
  auto hidden = base::workspace_hidden_dir(root);
  if (!hidden) return std::unexpected(hidden.error());
  return select_cookies(link, *hidden);
}

bool is_xiaoyuzhou_url(std::string_view link) {
  const std::optional<std::string> host = url_host(link);
  if (!host) return false;
  for (const Platform& platform : load_video_platforms()) {
    if (platform.id != "xiaoyuzhou") continue;
    for (const std::string& domain : platform.domains) {
      if (*host == domain || host->ends_with("." + domain)) return true;
    }
  }
  return false;
}

base::Result<std::optional<std::string>> read_source_url(const fs::path& app_database, std::int64_t workspace_id,
                                                         std::string_view relative_path) {
  auto opened = open_workspace_video_cache(app_database, workspace_id);
  if (!opened) return std::unexpected(opened.error());
  auto link = video_cache_source_url(opened->connection, relative_path);
  if (!link) return std::unexpected(link.error());
  return is_http_url(*link);
}

base::Result<std::optional<nlohmann::json>> read_cached_publication(const fs::path& app_database,
                                                                    std::int64_t workspace_id,
                                                                    std::string_view relative_path) {
  auto opened = open_workspace_video_cache(app_database, workspace_id);
  if (!opened) return std::unexpected(opened.error());
  auto favorites = models::ensure_favorite_tables(app_database);
  if (!favorites) return base::fail(base::translate("rust.bilibili.database"));

  auto stored = models::find_source_video_publication(opened->connection, workspace_id, relative_path);
  if (!stored) return std::unexpected(stored.error());
  std::optional<nlohmann::json> publication;
  if (*stored && (*stored)->publication_json) {
    auto parsed = parse_stored_json(*(*stored)->publication_json);
    if (!parsed) return std::unexpected(parsed.error());
    publication = std::move(*parsed);
  }
  if (publication && has_usable_thumbnail(*publication)) return publication;

  auto identity = models::find_source_video_identity(opened->connection, workspace_id, relative_path);
  if (!identity) return std::unexpected(identity.error());
  if (!*identity || !(*identity)->remote_video_id) return publication;
  std::string video_id = *(*identity)->remote_video_id;
  if ((*identity)->platform == "bilibili") video_id = video_id.substr(0, video_id.find("_p"));
  auto cover = models::find_favorite_cover(*favorites, (*identity)->platform, video_id);
  if (!cover) return std::unexpected(cover.error());
  if (!*cover) return publication;
  if (publication && !publication->is_object()) return publication;
  nlohmann::json repaired = publication.value_or(nlohmann::json::object());
  repaired["thumbnail"] = **cover;
  if (auto saved = models::set_source_video_publication(opened->connection, repaired.dump(), (*identity)->id); !saved) {
    return std::unexpected(saved.error());
  }
  return std::optional<nlohmann::json>{std::move(repaired)};
}

base::Result<std::optional<nlohmann::json>> refresh_publication(const fs::path& app_database,
                                                                std::int64_t workspace_id,
                                                                std::string_view relative_path,
                                                                const VideoMetadataFetcher& fetcher,
                                                                const CookieSelector& select_cookies) {
  auto opened = open_workspace_video_cache(app_database, workspace_id);
  if (!opened) return std::unexpected(opened.error());
  auto row = models::find_source_video_publication(opened->connection, workspace_id, relative_path);
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<nlohmann::json>{};
  std::optional<nlohmann::json> stored;
  if ((*row)->publication_json) {
    auto parsed = parse_stored_json(*(*row)->publication_json);
    if (!parsed) return std::unexpected(parsed.error());
    if (is_video_publication_complete(*parsed)) return std::optional<nlohmann::json>{std::move(*parsed)};
    stored = std::move(*parsed);
  }
  auto cookies = choose_cookies(select_cookies, (*row)->link, opened->root);
  if (!cookies) return std::unexpected(cookies.error());
  if (!fetcher.fetch_metadata_snapshot) return base::fail("video metadata fetching is not available");
  auto fetched = fetcher.fetch_metadata_snapshot((*row)->link, cookies->arguments());
  if (!fetched) {
    if (stored) return stored;
    return std::unexpected(fetched.error());
  }
  nlohmann::json merged = merge_video_publication(stored, *fetched);
  if (auto saved = models::set_source_video_publication(opened->connection, merged.dump(), (*row)->id); !saved) {
    return std::unexpected(saved.error());
  }
  return std::optional<nlohmann::json>{std::move(merged)};
}

base::Result<std::optional<std::string>> refresh_description(const fs::path& app_database, std::int64_t workspace_id,
                                                             std::string_view relative_path,
                                                             const VideoMetadataFetcher& fetcher,
                                                             const CookieSelector& select_cookies) {
  auto opened = open_workspace_video_cache(app_database, workspace_id);
  if (!opened) return std::unexpected(opened.error());
  auto row = models::find_source_video_by_relative_path(opened->connection, workspace_id, relative_path);
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<std::string>{};
  if ((*row)->description) return (*row)->description;

  const std::string& link = (*row)->link;
  auto cookies = choose_cookies(select_cookies, link, opened->root);
  if (!cookies) return std::unexpected(cookies.error());
  std::string description;
  if (is_share_page_url(link) || url_host(link) == std::optional<std::string>(xiaohongshu_short_link_host)) {
    if (!fetcher.fetch_metadata_snapshot) return base::fail("video metadata fetching is not available");
    auto snapshot = fetcher.fetch_metadata_snapshot(link, cookies->arguments());
    if (!snapshot) return std::unexpected(snapshot.error());
    if (snapshot->is_object()) {
      const auto it = snapshot->find("description");
      if (it != snapshot->end() && it->is_string()) description = it->get<std::string>();
    }
  } else {
    if (!is_http_url(link)) return base::fail(std::string("VIDEO_DOWNLOAD_INVALID_URL"));
    if (!fetcher.fetch_description) return base::fail("video description fetching is not available");
    auto fetched = fetcher.fetch_description(link, cookies->arguments());
    if (!fetched) return std::unexpected(fetched.error());
    description = std::move(*fetched);
  }
  if (auto saved = models::set_source_video_description(opened->connection, description, (*row)->id); !saved) {
    return std::unexpected(saved.error());
  }
  return std::optional<std::string>{std::move(description)};
}

base::Result<base::ProcessOutput> run_yt_dlp(const YtDlpOptions& options, std::vector<std::string> arguments,
                                             const std::vector<std::string>& cookie_arguments, std::string_view link,
                                             std::chrono::milliseconds timeout) {
  for (const std::string& argument : cookie_arguments) arguments.push_back(argument);
  arguments.emplace_back("--");
  arguments.emplace_back(link);
  base::RunOptions run;
  run.timeout = timeout;
  base::ProcessRunner& runner = options.runner != nullptr ? *options.runner : base::system_process_runner();
  auto output = runner.run({options.program, std::move(arguments)}, run);
  if (!output || output->timed_out || output->cancelled || !output->status.success()) {
    if (!output) VELTRA_LOG_WARN(kWorkspaceCommandsTarget, "yt-dlp could not run: " + output.error().message);
    return base::fail(std::string(kDownloadFailed));
  }
  return output;
}

}  // namespace

CookieSelection::CookieSelection(std::vector<std::string> arguments, std::optional<fs::path> temporary_file)
    : arguments_(std::move(arguments)), temporary_file_(std::move(temporary_file)) {}

CookieSelection::CookieSelection(CookieSelection&& other) noexcept
    : arguments_(std::move(other.arguments_)), temporary_file_(std::exchange(other.temporary_file_, std::nullopt)) {}

CookieSelection& CookieSelection::operator=(CookieSelection&& other) noexcept {
  if (this != &other) {
    remove_temporary_file();
    arguments_ = std::move(other.arguments_);
    temporary_file_ = std::exchange(other.temporary_file_, std::nullopt);
  }
  return *this;
}

CookieSelection::~CookieSelection() { remove_temporary_file(); }

void CookieSelection::remove_temporary_file() noexcept {
  if (!temporary_file_) return;
  std::error_code ec;
  fs::remove(*temporary_file_, ec);
  temporary_file_.reset();
}

base::Result<CookieSelection> select_download_cookies(std::string_view link, const fs::path& hidden_dir) {
  auto exported = youtube::export_youtube_cookie_file(link, hidden_dir);
  if (!exported) return std::unexpected(exported.error());
  if (*exported) return CookieSelection({"--cookies", (*exported)->string()}, *exported);
  auto setting = get_config_value(kVideoDownloadCookiesKey);
  if (!setting) return std::unexpected(setting.error());
  if (is_xiaoyuzhou_url(link) || !*setting) return CookieSelection{};
  const nlohmann::json& value = **setting;
  const auto invalid = [] { return base::fail("VIDEO_DOWNLOAD_COOKIE_CONFIG_INVALID"); };
  if (!value.is_object()) return invalid();
  const auto kind = value.find("kind");
  if (kind == value.end() || !kind->is_string()) return invalid();
  if (*kind == "none") return CookieSelection{};
  if (*kind == "browser") {
    const auto browser = value.find("browser");
    if (browser == value.end() || !browser->is_string()) return invalid();
    const std::string name = browser->get<std::string>();
    for (std::string_view supported : {"chrome", "edge", "firefox", "safari", "brave", "chromium"}) {
      if (name == supported) return CookieSelection({"--cookies-from-browser", name}, std::nullopt);
    }
    return invalid();
  }
  if (*kind == "file") {
    const auto file = value.find("filePath");
    if (file == value.end() || !file->is_string()) return invalid();
    const fs::path path(file->get<std::string>());
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return invalid();
    return CookieSelection({"--cookies", path.string()}, std::nullopt);
  }
  return invalid();
}

bool is_share_page_url(std::string_view link) {
  const std::optional<std::string> host = url_host(link);
  if (!host) return false;
  for (const Platform& platform : load_video_platforms()) {
    if (platform.id != "douyin" && platform.id != "kuaishou" && platform.id != "xiaoyuzhou") continue;
    for (const std::string& domain : platform.domains) {
      if (*host == domain || (host->size() > domain.size() && host->ends_with(domain) &&
                              (*host)[host->size() - domain.size() - 1] == '.')) {
        return true;
      }
    }
  }
  return false;
}

VideoMetadataFetcher yt_dlp_metadata_fetcher(YtDlpOptions options) {
  VideoMetadataFetcher fetcher;
  fetcher.fetch_metadata_snapshot = [options](std::string_view link,
                                              const std::vector<std::string>& cookies) -> base::Result<nlohmann::json> {
    auto output = run_yt_dlp(options,
                             {"--ignore-config", "--no-plugin-dirs", "--no-playlist", "--skip-download",
                              "--dump-single-json", "--socket-timeout", "10", "--retries", "1"},
                             cookies, link, options.snapshot_timeout);
    if (!output) return std::unexpected(output.error());
    const nlohmann::json full = nlohmann::json::parse(output->stdout_text, nullptr, false);
    if (full.is_discarded() || !full.is_object()) return base::fail(std::string(kDownloadFailed));
    nlohmann::json snapshot = nlohmann::json::object();
    for (std::string_view member : kSnapshotMembers) {
      const auto it = full.find(member);
      snapshot[std::string(member)] = it == full.end() ? nlohmann::json() : *it;
    }
    return snapshot;
  };
  fetcher.fetch_description = [options](std::string_view link,
                                        const std::vector<std::string>& cookies) -> base::Result<std::string> {
    auto output = run_yt_dlp(options,
                             {"--ignore-config", "--no-plugin-dirs", "--no-playlist", "--skip-download",
                              "--socket-timeout", "10", "--retries", "1", "--print", "%(description)j"},
                             cookies, link, options.description_timeout);
    if (!output) return std::unexpected(output.error());
    const nlohmann::json value = nlohmann::json::parse(output->stdout_text, nullptr, false);
    if (value.is_discarded() || !(value.is_string() || value.is_null())) {
      return base::fail(std::string(kDownloadFailed));
    }
    if (value.is_null()) return std::string();
    return std::string(base::trim_white_space(value.get_ref<const std::string&>()));
  };
  return fetcher;
}

base::Result<std::optional<std::string>> get_workspace_video_source_url(const fs::path& app_database,
                                                                        std::int64_t workspace_id,
                                                                        std::string_view relative_path) {
  auto link = read_source_url(app_database, workspace_id, relative_path);
  if (!link) {
    return user_failure<std::optional<std::string>>("Unable to read original video source: ",
                                                    "rust.video_source.load_failed", link.error());
  }
  return link;
}

base::Result<std::optional<nlohmann::json>> get_workspace_cached_video_publication(const fs::path& app_database,
                                                                                   std::int64_t workspace_id,
                                                                                   std::string_view relative_path) {
  auto publication = read_cached_publication(app_database, workspace_id, relative_path);
  if (!publication) {
    return user_failure<std::optional<nlohmann::json>>("Unable to read cached video publication: ",
                                                       "rust.video_publication.error.load_failed",
                                                       publication.error());
  }
  return publication;
}

base::Result<std::optional<nlohmann::json>> get_workspace_video_publication(const fs::path& app_database,
                                                                            std::int64_t workspace_id,
                                                                            std::string_view relative_path,
                                                                            const VideoMetadataFetcher& fetcher,
                                                                            const CookieSelector& select_cookies) {
  auto publication = refresh_publication(app_database, workspace_id, relative_path, fetcher, select_cookies);
  if (!publication) {
    return user_failure<std::optional<nlohmann::json>>("Unable to load original video publication: ",
                                                       "rust.video_publication.error.load_failed",
                                                       publication.error());
  }
  return publication;
}

base::Result<std::optional<std::string>> get_workspace_video_description(const fs::path& app_database,
                                                                         std::int64_t workspace_id,
                                                                         std::string_view relative_path,
                                                                         const VideoMetadataFetcher& fetcher,
                                                                         const CookieSelector& select_cookies) {
  auto description = refresh_description(app_database, workspace_id, relative_path, fetcher, select_cookies);
  if (!description) {
    return user_failure<std::optional<std::string>>("Unable to load original video description: ",
                                                    "rust.video_description.error.load_failed",
                                                    description.error());
  }
  return description;
}

}  // namespace veltra::core
