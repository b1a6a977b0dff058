// Account labels of web-login sessions (account_label.hpp).
#include "veltra/servers/accounts/account_label.hpp"

#include "favorites/small_platform_file.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/crypto/sha256_digest.hpp"

namespace veltra::servers {

std::filesystem::path account_label_path(const std::filesystem::path& session_path) {
  std::filesystem::path label = session_path;
  label.replace_extension("account.json");
  return label;
}

std::optional<AccountLabel> read_account_label(const std::filesystem::path& session_path,
                                               std::string_view session_bytes) {
  const SmallFile file = read_small_file(account_label_path(session_path), kAccountLabelMaxBytes);
  if (file.state != SmallFile::State::read) return std::nullopt;
  base::JsonResult<AccountLabel> label = base::read_record_from_text<AccountLabel>(file.bytes);
  if (!label || label->session_hash != base::sha256_hex_digest(session_bytes)) return std::nullopt;
  return std::move(*label);
}

}  // namespace veltra::servers

VELTRA_INSTANTIATE_RECORD(veltra::servers::AccountLabel)
