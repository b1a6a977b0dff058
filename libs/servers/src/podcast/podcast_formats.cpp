// The download check of podcast format entries (see the header).
#include "veltra/servers/podcast/podcast_formats.hpp"

#include <string>

namespace veltra::servers {
namespace {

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

}  // namespace veltra::servers
