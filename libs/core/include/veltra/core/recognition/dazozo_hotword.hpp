// One hot word of the DazOzo hot-words file (`hot_words.json`), read in place as an element of an
// entry's `hot_words` list.
//
// Invariants: any text is a word, the empty one included; a bare string is not an entry.
#pragma once

#include <string>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

struct DazozoHotword {
  std::string word;
  bool operator==(const DazozoHotword&) const = default;
};
constexpr auto describe_type(std::type_identity<DazozoHotword>) {
  return base::record<DazozoHotword>("DazozoHotword").fields(base::required_field("word", &DazozoHotword::word));
}

}  // namespace veltra::core

// Built once, in src/recognition/dazozo_hotword.cpp.
VELTRA_EXTERN_RECORD(veltra::core::DazozoHotword)
