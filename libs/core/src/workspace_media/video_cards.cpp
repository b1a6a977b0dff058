// Video cards: posters, creators and durations, with the link and publication rules they share.
#include "veltra/core/workspace_media/video_cards.hpp"

#include <curl/curl.h>

#include <charconv>
#include <chrono>
#include <memory>
#include <system_error>

#include "veltra/base/files/path_containment.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/core/video_cache/video_cache_store.hpp"
#include "veltra/models/favorites/favorite_video_store.hpp"
#include "veltra/models/video_notes/source_video_store.hpp"
#include "veltra/models/workspaces/workspace_paths.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The part of `url`, or nothing when the URL has none.
std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK || raw == nullptr) return std::nullopt;
  std::string text(raw);
  curl_free(raw);
  return text;
}

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The file name's stem (last extension dropped) of a path with "/" or "\" separators; the whole path
// when it has no file name.
std::string_view path_stem(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  if (name.empty() || name == "..") return path;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

// The first run of ASCII letters and digits that is exactly 12 long and starts with "BV".
std::optional<std::string_view> first_bilibili_video_id(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_ascii_alnum(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && is_ascii_alnum(text[i])) ++i;
    const std::string_view run = text.substr(start, i - start);
    if (run.size() == 12 && run.starts_with("BV")) return run;
  }
  return std::nullopt;
}

bool is_upload_date(const nlohmann::json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.size() != 8) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const int year = std::stoi(text.substr(0, 4));
  const unsigned month = static_cast<unsigned>(std::stoi(text.substr(4, 2)));
  const unsigned day = static_cast<unsigned>(std::stoi(text.substr(6, 2)));
  return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}}.ok();
}

bool is_usable_publication_value(const std::string& key, const nlohmann::json& value) {
  if (key == "upload_date") return is_upload_date(value);
  if (value.is_null()) return false;
  if (value.is_string() && base::trim_white_space(value.get_ref<const std::string&>()).empty()) return false;
  return true;
}

// An unsigned 64-bit decimal with an optional leading "+"; anything else is absent.
std::optional<std::uint64_t> stored_file_size(const models::MediaFileMetadata& metadata) {
  const auto it = metadata.find("file_size_bytes");
  if (it == metadata.end()) return std::nullopt;
  std::string_view text = it->second;
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void insert_first(CreatorMap& map, const std::string& key, std::optional<std::string> value) {
  map.try_emplace(key, std::move(value));
}

}  // namespace

std::optional<std::string> is_http_url(const std::optional<std::string>& link) {
  if (!link || link->find('\0') != std::string::npos) return std::nullopt;
  const std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
  if (!url) return std::nullopt;
  // Spaces are allowed as the WHATWG parser allows them (it percent-encodes them); the text returned
  // is the link as written either way.
  if (curl_url_set(url.get(), CURLUPART_URL, link->c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE) !=
      CURLUE_OK) {
    return std::nullopt;
  }
  const std::optional<std::string> scheme = url_part(url.get(), CURLUPART_SCHEME);
  if (!scheme || (*scheme != "http" && *scheme != "https")) return std::nullopt;
  const std::optional<std::string> user = url_part(url.get(), CURLUPART_USER);
  if (user && !user->empty()) return std::nullopt;
  if (url_part(url.get(), CURLUPART_PASSWORD)) return std::nullopt;
  return link;
}

std::optional<std::string> find_video_thumbnail_image(const fs::path& folder, std::string_view relative_path) {
  std::error_code ec;
  const fs::path canonical_folder = fs::canonical(folder, ec);
  if (ec || std::string_view(relative_path).find('\0') != std::string_view::npos) return std::nullopt;
  const fs::path video = folder / fs::path(std::string(relative_path));
  for (const char* extension : {"jpg", "jpeg", "png", "webp"}) {
    fs::path candidate = video;
    candidate.replace_extension(extension);
    const fs::path canonical = fs::canonical(candidate, ec);
    if (ec) continue;
    if (!base::path_lies_within(canonical_folder, canonical) || !fs::is_regular_file(canonical, ec)) continue;
    const std::string text = canonical.string();
    if (!base::is_valid_utf8(text)) return std::nullopt;
    return text;
  }
  return std::nullopt;
}

std::optional<std::string> resolve_card_creator_name(std::string_view path, const CreatorMap& titles,
                                                     const CreatorMap& video_ids) {
  const std::string key(base::trim_white_space(base::to_valid_utf8(path_stem(path))));
  if (!titles.empty()) {
    if (const auto it = titles.find(key); it != titles.end()) return it->second;
  }
  const std::optional<std::string_view> video_id = first_bilibili_video_id(key);
  if (video_id && !video_ids.empty()) {
    if (const auto it = video_ids.find(std::string(*video_id)); it != video_ids.end()) return it->second;
  }
  return std::nullopt;
}

std::optional<std::string> resolve_card_creator_name_by_video_id(const std::optional<std::string>& video_id,
                                                                 std::string_view path, const CreatorMap& titles,
                                                                 const CreatorMap& video_ids) {
  if (video_id && !video_ids.empty()) {
    const std::string key = video_id->substr(0, video_id->find("_p"));
    if (const auto it = video_ids.find(key); it != video_ids.end() && it->second) return it->second;
  }
  return resolve_card_creator_name(path, titles, video_ids);
}

std::optional<double> resolve_card_duration(const fs::path& root, std::string_view relative_path,
                                            std::optional<std::int64_t> stored_duration_ms,
                                            std::optional<std::uint64_t> stored_size_bytes,
                                            const MediaDurationProbe& probe) {
  auto media = models::resolve_workspace_media_file(root, relative_path);
  if (!media) return std::nullopt;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(*media, ec);
  if (ec) return std::nullopt;
  if (stored_duration_ms && *stored_duration_ms > 0 && (!stored_size_bytes || *stored_size_bytes == size)) {
    return static_cast<double>(*stored_duration_ms);
  }
  auto probed = probe(*media);
  if (!probed || !*probed || **probed <= 0) return std::nullopt;
  return static_cast<double>(**probed);
}

bool is_video_publication_complete(const nlohmann::json& value) {
  if (!value.is_object()) return false;
  const auto date = value.find("upload_date");
  return value.contains("thumbnail") && value.contains("channel_url") && value.contains("uploader_url") &&
         date != value.end() && is_upload_date(*date);
}

nlohmann::json merge_video_publication(const std::optional<nlohmann::json>& stored, const nlohmann::json& fresh) {
  if (!stored || !stored->is_object()) return fresh;
  if (!fresh.is_object()) return *stored;
  nlohmann::json merged = *stored;
  for (const auto& [key, value] : fresh.items()) {
    if (is_usable_publication_value(key, value) || !merged.contains(key)) merged[key] = value;
  }
  return merged;
}

base::Result<std::vector<VideoCardDetails>> list_workspace_video_cards(const fs::path& app_database,
                                                                       std::int64_t workspace_id,
                                                                       const std::vector<std::string>& relative_paths,
                                                                       const MediaDurationProbe& probe) {
  auto workspace = models::get_workspace_by_id(app_database, workspace_id);
  if (!workspace) return std::unexpected(workspace.error());
  auto db_path = resolve_workspace_db_path(workspace->local_path);
  if (!db_path) return std::unexpected(db_path.error());
  auto root = canonical_workspace_root(workspace->local_path);
  if (!root) return std::unexpected(root.error());

  const auto favorites_error = [] { return base::fail(base::translate("rust.bilibili.database")); };
  CreatorMap bilibili_titles;
  CreatorMap bilibili_video_ids;
  CreatorMap youtube_owners;
  {
    auto connection = models::ensure_favorite_tables(app_database);
    if (!connection) return favorites_error();
    auto rows = models::list_bilibili_favorite_owners(*connection);
    if (!rows) return favorites_error();
    for (models::BilibiliFavoriteOwner& row : *rows) {
      if (row.owner.empty()) continue;
      if (!row.title.empty()) insert_first(bilibili_titles, row.title, row.owner);
      insert_first(bilibili_video_ids, row.video_id, row.owner);
    }
  }
  {
    auto connection = models::ensure_favorite_tables(app_database);
    if (!connection) return favorites_error();
    auto rows = models::list_youtube_favorite_owners(*connection);
    if (!rows) return favorites_error();
    for (auto& [video_id, owner] : *rows) youtube_owners.insert_or_assign(video_id, owner);
  }

  CreatorMap source_creators;
  {
    auto connection = open_video_cache(*root);
    if (!connection) return std::unexpected(connection.error());
    auto rows = models::list_source_video_creators(*connection, workspace_id);
    if (!rows) return std::unexpected(rows.error());
    for (models::SourceVideoCreatorRow& row : *rows) {
      if (source_creators.contains(row.relative_path)) continue;
      std::optional<std::string> creator = std::move(row.creator);
      if (!creator && row.platform == "bilibili") {
        creator = resolve_card_creator_name_by_video_id(row.remote_video_id, row.relative_path, bilibili_titles,
                                                        bilibili_video_ids);
      } else if (!creator && row.platform == "youtube" && row.remote_video_id) {
        if (const auto it = youtube_owners.find(*row.remote_video_id); it != youtube_owners.end()) {
          creator = it->second;
        }
      }
      source_creators.emplace(row.relative_path, std::move(creator));
    }
  }

  std::vector<VideoCardDetails> cards;
  cards.reserve(relative_paths.size());
  for (const std::string& relative_path : relative_paths) {
    VideoCardDetails card{relative_path, std::nullopt, std::nullopt, std::nullopt};
    if (const auto it = source_creators.find(relative_path); it != source_creators.end()) {
      card.creator_name = it->second;
    } else {
      card.creator_name = resolve_card_creator_name(relative_path, bilibili_titles, bilibili_video_ids);
    }
    auto asset = models::load_indexed_media_asset(*db_path, workspace_id, relative_path);
    if (!asset) return std::unexpected(asset.error());
    card.thumbnail_path = find_video_thumbnail_image(*root, relative_path);
    if (*asset) {
      card.duration_ms = resolve_card_duration(*root, relative_path, (*asset)->duration_ms,
                                               stored_file_size((*asset)->metadata), probe);
    }
    cards.push_back(std::move(card));
  }
  return cards;
}

}  // namespace veltra::core
