// The display name of the account behind a web-login platform's stored session (`bilibili`, `douyin`,
// `kuaishou`), kept beside the session file as `session.account.json` together with the SHA-256 digest
// of the session file it was written for.
//
// Invariants: the label counts only while its `session_hash` equals the lower-case hexadecimal digest of
// the session file's current bytes (`base::sha256_hex_digest`), so any change of the session voids it; a label file larger than
// 2048 bytes, missing or unreadable means no label and no error. A file named `account.json` is never
// read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "veltra/base/json/record.hpp"

namespace veltra::servers {

struct AccountLabel {
  std::string session_hash;  // 64 lower-case hexadecimal digits
  std::string name;
  bool operator==(const AccountLabel&) const = default;
};
constexpr auto describe_type(std::type_identity<AccountLabel>) {
  using namespace veltra::base;
  return record<AccountLabel>("AccountLabel")
      .fields(required_field("session_hash", &AccountLabel::session_hash), required_field("name", &AccountLabel::name));
}

// Largest label file that is read.
inline constexpr std::size_t kAccountLabelMaxBytes = 2048;

// The label file of a session file: its path with the extension replaced by `account.json`
// (`.../session.json` gives `.../session.account.json`).
std::filesystem::path account_label_path(const std::filesystem::path& session_path);

// The label of the session whose file is `session_path` and whose bytes, as just read, are
// `session_bytes`; none when the label file is missing, larger than 2048 bytes, unreadable, or written
// for other session bytes.
std::optional<AccountLabel> read_account_label(const std::filesystem::path& session_path,
                                               std::string_view session_bytes);

}  // namespace veltra::servers

// Built once, in src/accounts/account_label.cpp.
VELTRA_EXTERN_RECORD(veltra::servers::AccountLabel)
