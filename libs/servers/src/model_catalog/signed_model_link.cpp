// Taking the signed model link out of the service's reply (signed_model_link.hpp).
#include "veltra/servers/model_catalog/signed_model_link.hpp"

#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::servers {

namespace {

bool blank(const std::optional<std::string>& text) {
  return !text.has_value() || base::trim_white_space(*text).empty();
}

}  // namespace

base::Result<std::string> signed_model_url_from_reply(std::string_view body) {
  base::JsonResult<CdnUrlApiResponse> reply = base::read_record_from_text<CdnUrlApiResponse>(body);
  if (!reply) {
    return base::fail(base::translate_with_args("rust.model_download.error.parse_response_failed", std::nullopt,
                                                {{"error", reply.error().text()}}));
  }
  if (reply->success) {
    if (blank(reply->url)) return base::fail(base::translate("rust.model_download.error.response_missing_url"));
    return std::move(*reply->url);
  }
  const std::optional<std::string>& chosen = reply->error.has_value() ? reply->error : reply->message;
  if (blank(chosen)) return base::fail(base::translate("rust.model_download.error.request_failed_short"));
  return base::fail(*chosen);
}

}  // namespace veltra::servers

VELTRA_INSTANTIATE_RECORD(veltra::servers::CdnUrlApiResponse)
