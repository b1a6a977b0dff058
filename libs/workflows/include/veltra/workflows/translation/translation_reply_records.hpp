// The structured answer of a subtitle translation: the translated lines, each with the number of the
// line it belongs to as the request numbered it. Read from the JSON object that the subtitle
// translation cuts out of a chat model's reply or of an imported agent's result.
//
// Invariants: an empty translation and an empty item list are read as they stand; matching the items to
// the lines that were sent belongs to the subtitle translation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::workflows {

struct TranslationItem {
  std::int32_t i = 0;
  std::string translation;
  bool operator==(const TranslationItem&) const = default;
};
constexpr auto describe_type(std::type_identity<TranslationItem>) {
  using namespace veltra::base;
  return record<TranslationItem>("TranslationItem")
      .fields(required_field("i", &TranslationItem::i), required_field("translation", &TranslationItem::translation));
}

struct TranslationResponse {
  std::vector<TranslationItem> items;
  bool operator==(const TranslationResponse&) const = default;
};
constexpr auto describe_type(std::type_identity<TranslationResponse>) {
  using namespace veltra::base;
  return record<TranslationResponse>("TranslationResponse")
      .fields(required_field("items", &TranslationResponse::items));
}

}  // namespace veltra::workflows

// Built once, in src/translation/translation_reply_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::TranslationItem)
VELTRA_EXTERN_RECORD(veltra::workflows::TranslationResponse)
