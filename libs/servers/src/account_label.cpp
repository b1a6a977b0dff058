// Account labels of web-login sessions (account_label.hpp).
#include "veltra/servers/account_label.hpp"

#include <array>

#include <sodium.h>

#include "small_platform_file.hpp"
#include "veltra/core/json_reader.hpp"

namespace veltra::servers {

std::filesystem::path account_label_path(const std::filesystem::path& session_path) {
  std::filesystem::path label = session_path;
  label.replace_extension("account.json");
  return label;
}

std::string session_digest_hex(std::string_view bytes) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(digest.size() * 2);
  for (unsigned char b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

std::optional<AccountLabel> read_account_label(const std::filesystem::path& session_path,
                                               std::string_view session_bytes) {
  const SmallFile file = read_small_file(account_label_path(session_path), kAccountLabelMaxBytes);
  if (file.state != SmallFile::State::read) return std::nullopt;
  core::JsonResult<AccountLabel> label = core::read_record_from_text<AccountLabel>(file.bytes);
  if (!label || label->session_hash != session_digest_hex(session_bytes)) return std::nullopt;
  return std::move(*label);
}

}  // namespace veltra::servers
