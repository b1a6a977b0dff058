// Whether an item of a summary's "resources" section carries a web address. A pure function of its
// input, safe on any thread.
#pragma once

#include <string_view>

#include "veltra/base/json/record.hpp"

namespace veltra::workflows {

// True only when `section_key` is exactly "resources" and the item's `url` (absent or non-text: the
// empty text) parses as an absolute address with the scheme http or https and a host.
bool is_web_resource_link(std::string_view section_key, const base::JsonValue& item);

}  // namespace veltra::workflows
