// Version 4 UUIDs through libuuid.
#include "veltra/base/text/uuid.hpp"

#include <uuid/uuid.h>

namespace veltra::base {

namespace {
constexpr std::size_t uuid_text_length = 36;
}

std::string uuid_v4() {
  uuid_t id;
  uuid_generate_random(id);
  char text[uuid_text_length + 1];
  uuid_unparse_lower(id, text);
  return std::string(text, uuid_text_length);
}

bool is_uuid(std::string_view text) {
  if (text.size() != uuid_text_length) return false;
  // uuid_parse reads a NUL-terminated text; a NUL inside the view makes it too short and so invalid.
  char copy[uuid_text_length + 1];
  text.copy(copy, uuid_text_length);
  copy[uuid_text_length] = '\0';
  uuid_t id;
  return uuid_parse(copy, id) == 0;
}

}  // namespace veltra::base
