// Taking the signed model link out of the service's reply (signed_model_link.hpp).
#include "veltra/servers/signed_model_link.hpp"

#include "veltra/core/json_reader.hpp"
#include "veltra/core/messages.hpp"
#include "veltra/core/unicode.hpp"

namespace veltra::servers {

namespace {

bool blank(const std::optional<std::string>& text) {
  return !text.has_value() || core::trim_white_space(*text).empty();
}

}  // namespace

core::Result<std::string> signed_model_url_from_reply(std::string_view body) {
  core::JsonResult<CdnUrlApiResponse> reply = core::read_record_from_text<CdnUrlApiResponse>(body);
  if (!reply) {
    return core::fail(core::translate_with_args("rust.model_download.error.parse_response_failed", std::nullopt,
                                                {{"error", reply.error().text()}}));
  }
  if (reply->success) {
    if (blank(reply->url)) return core::fail(core::translate("rust.model_download.error.response_missing_url"));
    return std::move(*reply->url);
  }
  const std::optional<std::string>& chosen = reply->error.has_value() ? reply->error : reply->message;
  if (blank(chosen)) return core::fail(core::translate("rust.model_download.error.request_failed_short"));
  return core::fail(*chosen);
}

}  // namespace veltra::servers
