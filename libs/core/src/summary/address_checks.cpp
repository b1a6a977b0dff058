// Address checks of podcast formats and summary resources; addresses are parsed with libcurl's URL
// parser.
#include "veltra/core/summary/address_checks.hpp"

#include <memory>
#include <string>

#include <curl/curl.h>

namespace veltra::core {

namespace {

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// The text of a part of a parsed address, or empty when the address has none.
std::string url_part(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK || raw == nullptr) return {};
  const std::unique_ptr<char, CurlTextDeleter> owned(raw);
  return std::string(raw);
}

std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool is_absolute_web_address(const std::string& text) {
  const std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
  if (!url) return false;
  // Without CURLU_DEFAULT_SCHEME or CURLU_GUESS_SCHEME a text without a scheme is refused.
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return false;
  const std::string scheme = ascii_lower(url_part(url.get(), CURLUPART_SCHEME));
  if (scheme != "http" && scheme != "https") return false;
  return !url_part(url.get(), CURLUPART_HOST).empty();
}

const base::JsonValue* member(const base::JsonValue& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

bool is_usable_podcast_format(const base::JsonValue& format, const MediaAddressCheck& accepts_media_url) {
  if (const base::JsonValue* drm = member(format, "has_drm"); drm != nullptr && drm->is_boolean() && drm->get<bool>()) {
    return false;
  }
  const base::JsonValue* url = member(format, "url");
  if (url == nullptr || !url->is_string() || !accepts_media_url(url->get_ref<const std::string&>())) return false;
  if (const base::JsonValue* manifest = member(format, "manifest_url"); manifest != nullptr && manifest->is_string()) {
    return accepts_media_url(manifest->get_ref<const std::string&>());
  }
  return true;
}

bool is_web_resource_link(std::string_view section_key, const base::JsonValue& item) {
  if (section_key != "resources") return false;
  const base::JsonValue* url = member(item, "url");
  if (url == nullptr || !url->is_string()) return false;
  return is_absolute_web_address(url->get_ref<const std::string&>());
}

}  // namespace veltra::core
