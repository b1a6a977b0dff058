// The reply of the maker's service to a request for a signed download link of a model file, and the
// rule by which the request takes the link or the failure out of it.
//
// Invariants: the reply is read whole; `success` is required, the three texts are optional. Which text
// a refused request reports: `error` when present, else `message`; a blank or missing text gives the
// generic localised failure. The link itself is validated further by the requester.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "veltra/base/json/record.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::servers {

struct CdnUrlApiResponse {
  bool success = false;
  std::optional<std::string> url;
  std::optional<std::string> message;
  std::optional<std::string> error;
  bool operator==(const CdnUrlApiResponse&) const = default;
};
constexpr auto describe_type(std::type_identity<CdnUrlApiResponse>) {
  using namespace veltra::base;
  using R = CdnUrlApiResponse;
  return record<R>("CdnUrlApiResponse")
      .fields(required_field("success", &R::success), optional_field("url", &R::url),
              optional_field("message", &R::message), optional_field("error", &R::error));
}

// The signed link of a reply body, as the service wrote it. Fails with the localised
// `rust.model_download.error.parse_response_failed` (naming the reader's error) when the body does not
// read; `rust.model_download.error.response_missing_url` when a granted reply has no link that is not
// blank; a refused reply's `error` or else `message` text; `rust.model_download.error.request_failed_short`
// when a refused reply's chosen text is missing or blank.
base::Result<std::string> signed_model_url_from_reply(std::string_view body);

}  // namespace veltra::servers

// Built once, in src/model_catalog/signed_model_link.cpp.
VELTRA_EXTERN_RECORD(veltra::servers::CdnUrlApiResponse)
