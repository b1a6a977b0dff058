// The web-address check of summary resources; addresses are parsed with libcurl's URL parser.
#include "veltra/workflows/summary/resource_links.hpp"

#include <memory>
#include <string>

#include <curl/curl.h>

namespace veltra::workflows {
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

}  // namespace

bool is_web_resource_link(std::string_view section_key, const base::JsonValue& item) {
  if (section_key != "resources" || !item.is_object()) return false;
  const auto url = item.find("url");
  if (url == item.end() || !url->is_string()) return false;
  return is_absolute_web_address(url->get_ref<const std::string&>());
}

}  // namespace veltra::workflows
