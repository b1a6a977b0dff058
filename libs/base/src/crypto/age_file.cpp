// age v1 files with a scrypt recipient: scrypt and ChaCha20-Poly1305 from libsodium, HKDF and HMAC
// from OpenSSL's libcrypto.
#include "veltra/base/crypto/age_file.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include <fmt/core.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <sodium.h>

namespace veltra::base::age {
namespace {

constexpr std::string_view kScryptType = "scrypt";
constexpr std::string_view kScryptSaltLabel = "age-encryption.org/v1/scrypt";
constexpr std::size_t kFileKeySize = 16;
constexpr std::size_t kScryptSaltSize = 16;
constexpr std::size_t kWrappedKeySize = kFileKeySize + crypto_aead_chacha20poly1305_ietf_ABYTES;
constexpr std::size_t kPayloadNonceSize = 16;
constexpr std::size_t kTagSize = crypto_aead_chacha20poly1305_ietf_ABYTES;
constexpr std::size_t kColumns = 64;
constexpr int kMaxEncodableWorkFactor = 30;

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Canonical unpadded standard base64.
std::string encode_base64(std::span<const std::uint8_t> bytes) {
  constexpr int variant = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
  std::string text(sodium_base64_encoded_len(bytes.size(), variant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), variant);
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Decodes unpadded standard base64; non-canonical trailing bits and any other character fail.
Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  std::vector<std::uint8_t> bytes(text.size() * 3 / 4 + 1);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
      end != text.data() + text.size()) {
    return fail(fmt::format("\"{}\" is not canonical unpadded base64", text));
  }
  bytes.resize(length);
  return bytes;
}

Result<void> hkdf_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> salt,
                         std::string_view info, std::span<std::uint8_t> out) {
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
  if (context == nullptr) return fail("HKDF-SHA-256 is not available in libcrypto");
  std::size_t length = out.size();
  // An absent salt is HKDF's all-zero salt, which is what an empty salt means.
  const bool ok =
      EVP_PKEY_derive_init(context) > 0 && EVP_PKEY_CTX_set_hkdf_md(context, EVP_sha256()) > 0 &&
      (salt.empty() ||
       EVP_PKEY_CTX_set1_hkdf_salt(context, salt.data(), static_cast<int>(salt.size())) > 0) &&
      EVP_PKEY_CTX_set1_hkdf_key(context, key.data(), static_cast<int>(key.size())) > 0 &&
      EVP_PKEY_CTX_add1_hkdf_info(context, reinterpret_cast<const unsigned char*>(info.data()),
                                  static_cast<int>(info.size())) > 0 &&
      EVP_PKEY_derive(context, out.data(), &length) > 0 && length == out.size();
  EVP_PKEY_CTX_free(context);
  if (!ok) return fail("HKDF-SHA-256 derivation failed in libcrypto");
  return {};
}

// HMAC-SHA-256 over the header text with the key HKDF(file key, "header").
Result<std::array<std::uint8_t, 32>> header_mac(std::span<const std::uint8_t> file_key,
                                                std::string_view header_text) {
  auto mac_key = SecureBuffer::allocate(32);
  if (!mac_key) return std::unexpected(mac_key.error());
  if (auto derived = hkdf_sha256(file_key, {}, "header", mac_key->bytes()); !derived) {
    return std::unexpected(derived.error());
  }
  std::array<std::uint8_t, 32> mac{};
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), mac_key->data(), static_cast<int>(mac_key->size()),
           reinterpret_cast<const unsigned char*>(header_text.data()), header_text.size(), mac.data(),
           &length) == nullptr ||
      length != mac.size()) {
    return fail("HMAC-SHA-256 failed in libcrypto");
  }
  return mac;
}

// scrypt(passphrase, label + salt, 2^work_factor, 8, 1) into a 32-byte wrapping key.
Result<SecureBuffer> scrypt_wrap_key(std::span<const std::uint8_t> passphrase,
                                     std::span<const std::uint8_t> salt, int work_factor) {
  std::vector<std::uint8_t> full_salt(kScryptSaltLabel.begin(), kScryptSaltLabel.end());
  full_salt.insert(full_salt.end(), salt.begin(), salt.end());
  auto key = SecureBuffer::allocate(32);
  if (!key) return key;
  static const std::uint8_t empty = 0;
  const std::uint8_t* pass = passphrase.empty() ? &empty : passphrase.data();
  if (crypto_pwhash_scryptsalsa208sha256_ll(pass, passphrase.size(), full_salt.data(), full_salt.size(),
                                            std::uint64_t{1} << work_factor, 8, 1, key->data(),
                                            key->size()) != 0) {
    return fail(fmt::format("scrypt with work factor {} failed (it needs {} MiB of memory)", work_factor,
                            (std::uint64_t{1} << work_factor) / 1024));
  }
  return key;
}

// The STREAM nonce of chunk `index`.
std::array<std::uint8_t, crypto_aead_chacha20poly1305_ietf_NPUBBYTES> chunk_nonce(std::uint64_t index,
                                                                                  bool last) {
  std::array<std::uint8_t, crypto_aead_chacha20poly1305_ietf_NPUBBYTES> nonce{};
  for (int i = 0; i < 8; ++i) nonce[10 - i] = static_cast<std::uint8_t>(index >> (8 * i));
  nonce[11] = last ? 1 : 0;
  return nonce;
}

// Body lines: 64 columns each, the last one always shorter (possibly empty).
void append_wrapped_body(std::string& header, std::string_view encoded) {
  std::size_t offset = 0;
  while (encoded.size() - offset >= kColumns) {
    header.append(encoded.substr(offset, kColumns));
    header.push_back('\n');
    offset += kColumns;
  }
  header.append(encoded.substr(offset));
  header.push_back('\n');
}

bool is_argument_character(char c) { return c >= 33 && c <= 126; }

// A decimal without sign or leading zeros.
std::optional<int> parse_work_factor(std::string_view text) {
  if (text.empty() || text.size() > 2 || text.front() == '0') return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

Result<Header> read_header(std::span<const std::uint8_t> file) {
  const std::string_view text = as_text(file);
  std::size_t position = 0;
  std::size_t line_number = 0;
  auto next_line = [&]() -> std::optional<std::string_view> {
    const std::size_t end = text.find('\n', position);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(position, end - position);
    position = end + 1;
    ++line_number;
    return line;
  };

  auto first = next_line();
  if (!first || *first != kVersionLine) {
    return fail(fmt::format("not an age file: the first line is not \"{}\"", kVersionLine));
  }
  Header header;
  for (;;) {
    auto line = next_line();
    if (!line) return fail("age header is truncated: it ends before the \"---\" line");
    if (line->starts_with("---")) {
      if (line->size() < 4 || (*line)[3] != ' ') {
        return fail(fmt::format("age header line {}: the MAC line must be \"--- \" and the MAC", line_number));
      }
      auto mac = decode_base64(line->substr(4));
      if (!mac || mac->size() != header.mac.size()) {
        return fail(fmt::format("age header line {}: the MAC is not 32 bytes of base64", line_number));
      }
      std::copy(mac->begin(), mac->end(), header.mac.begin());
      if (header.stanzas.empty()) return fail("age header has no recipient stanza");
      header.payload_offset = position;
      return header;
    }
    if (!line->starts_with("-> ")) {
      return fail(fmt::format("age header line {}: expected a stanza (\"-> \") or the MAC line (\"---\")",
                              line_number));
    }
    Stanza stanza;
    std::string_view rest = line->substr(3);
    std::vector<std::string> words;
    for (;;) {
      const std::size_t space = rest.find(' ');
      std::string_view word = rest.substr(0, space);
      if (word.empty() || !std::all_of(word.begin(), word.end(), is_argument_character)) {
        return fail(fmt::format("age header line {}: a stanza argument is empty or holds a character "
                                "outside printable ASCII", line_number));
      }
      words.emplace_back(word);
      if (space == std::string_view::npos) break;
      rest.remove_prefix(space + 1);
    }
    stanza.type = words.front();
    stanza.arguments.assign(words.begin() + 1, words.end());
    std::string encoded;
    for (;;) {
      auto body_line = next_line();
      if (!body_line) return fail("age header is truncated inside a stanza body");
      if (body_line->size() > kColumns) {
        return fail(fmt::format("age header line {}: a stanza body line is longer than {} columns",
                                line_number, kColumns));
      }
      encoded.append(*body_line);
      if (body_line->size() < kColumns) break;
    }
    auto body = decode_base64(encoded);
    if (!body) {
      return fail(fmt::format("age header line {}: the stanza body is not canonical base64", line_number));
    }
    stanza.body = std::move(*body);
    header.stanzas.push_back(std::move(stanza));
  }
}

Result<std::vector<std::uint8_t>> encrypt_with_passphrase(std::span<const std::uint8_t> plaintext,
                                                          std::span<const std::uint8_t> passphrase,
                                                          int work_factor) {
  if (work_factor < 1 || work_factor > kMaxEncodableWorkFactor) {
    return fail(fmt::format("scrypt work factor {} is outside 1 to {}", work_factor, kMaxEncodableWorkFactor));
  }
  if (auto ready = ensure_sodium_ready(); !ready) return std::unexpected(ready.error());

  auto file_key = SecureBuffer::allocate(kFileKeySize);
  if (!file_key) return std::unexpected(file_key.error());
  randombytes_buf(file_key->data(), file_key->size());

  std::array<std::uint8_t, kScryptSaltSize> salt{};
  randombytes_buf(salt.data(), salt.size());
  auto wrap_key = scrypt_wrap_key(passphrase, salt, work_factor);
  if (!wrap_key) return std::unexpected(wrap_key.error());
  std::array<std::uint8_t, kWrappedKeySize> wrapped{};
  const std::array<std::uint8_t, crypto_aead_chacha20poly1305_ietf_NPUBBYTES> zero_nonce{};
  crypto_aead_chacha20poly1305_ietf_encrypt(wrapped.data(), nullptr, file_key->data(), file_key->size(),
                                            nullptr, 0, nullptr, zero_nonce.data(), wrap_key->data());

  std::string header_text(kVersionLine);
  header_text += fmt::format("\n-> {} {} {}\n", kScryptType, encode_base64(salt), work_factor);
  append_wrapped_body(header_text, encode_base64(wrapped));
  header_text += "---";
  auto mac = header_mac(file_key->bytes(), header_text);
  if (!mac) return std::unexpected(mac.error());
  header_text += ' ';
  header_text += encode_base64(*mac);
  header_text += '\n';

  std::array<std::uint8_t, kPayloadNonceSize> nonce{};
  randombytes_buf(nonce.data(), nonce.size());
  auto payload_key = SecureBuffer::allocate(crypto_aead_chacha20poly1305_ietf_KEYBYTES);
  if (!payload_key) return std::unexpected(payload_key.error());
  if (auto derived = hkdf_sha256(file_key->bytes(), nonce, "payload", payload_key->bytes()); !derived) {
    return std::unexpected(derived.error());
  }

  const std::size_t chunks = std::max<std::size_t>(1, (plaintext.size() + kChunkSize - 1) / kChunkSize);
  std::vector<std::uint8_t> file(header_text.begin(), header_text.end());
  file.insert(file.end(), nonce.begin(), nonce.end());
  std::size_t out = file.size();
  file.resize(out + plaintext.size() + chunks * kTagSize);
  for (std::size_t index = 0; index < chunks; ++index) {
    const std::size_t begin = index * kChunkSize;
    const std::size_t length = std::min(kChunkSize, plaintext.size() - begin);
    const auto chunk_nonce_bytes = chunk_nonce(index, index + 1 == chunks);
    unsigned long long written = 0;
    crypto_aead_chacha20poly1305_ietf_encrypt(file.data() + out, &written, plaintext.data() + begin, length,
                                              nullptr, 0, nullptr, chunk_nonce_bytes.data(),
                                              payload_key->data());
    out += static_cast<std::size_t>(written);
  }
  return file;
}

Result<SecureBuffer> decrypt_with_passphrase(std::span<const std::uint8_t> file,
                                             std::span<const std::uint8_t> passphrase, int max_work_factor) {
  if (auto ready = ensure_sodium_ready(); !ready) return std::unexpected(ready.error());
  auto header = read_header(file);
  if (!header) return std::unexpected(header.error());

  const auto scrypt = std::find_if(header->stanzas.begin(), header->stanzas.end(),
                                   [](const Stanza& s) { return s.type == kScryptType; });
  if (scrypt == header->stanzas.end()) return fail("age file is not encrypted with a passphrase (no scrypt stanza)");
  if (header->stanzas.size() != 1) return fail("age file has a scrypt stanza beside other stanzas");
  if (scrypt->arguments.size() != 2) return fail("age scrypt stanza must have a salt and a work factor");
  auto salt = decode_base64(scrypt->arguments[0]);
  if (!salt || salt->size() != kScryptSaltSize) return fail("age scrypt stanza salt is not 16 bytes of base64");
  const auto work_factor = parse_work_factor(scrypt->arguments[1]);
  if (!work_factor) {
    return fail(fmt::format("age scrypt stanza work factor \"{}\" is not a decimal number", scrypt->arguments[1]));
  }
  if (*work_factor > max_work_factor) {
    return fail(fmt::format("age scrypt work factor {} is above the accepted maximum {}", *work_factor,
                            max_work_factor));
  }
  if (scrypt->body.size() != kWrappedKeySize) return fail("age scrypt stanza body is not 32 bytes");

  auto wrap_key = scrypt_wrap_key(passphrase, *salt, *work_factor);
  if (!wrap_key) return std::unexpected(wrap_key.error());
  auto file_key = SecureBuffer::allocate(kFileKeySize);
  if (!file_key) return std::unexpected(file_key.error());
  const std::array<std::uint8_t, crypto_aead_chacha20poly1305_ietf_NPUBBYTES> zero_nonce{};
  if (crypto_aead_chacha20poly1305_ietf_decrypt(file_key->data(), nullptr, nullptr, scrypt->body.data(),
                                                scrypt->body.size(), nullptr, 0, zero_nonce.data(),
                                                wrap_key->data()) != 0) {
    return fail_code(kWrongPassphraseCode, "the passphrase does not unwrap the file key");
  }

  // The MAC covers the header up to and including "---" of its last line.
  const std::size_t mac_line = as_text(file.first(header->payload_offset)).rfind("---");
  auto mac = header_mac(file_key->bytes(), as_text(file.first(mac_line + 3)));
  if (!mac) return std::unexpected(mac.error());
  if (CRYPTO_memcmp(mac->data(), header->mac.data(), mac->size()) != 0) {
    return fail("age header MAC does not match: the header was altered");
  }

  std::span<const std::uint8_t> payload = file.subspan(header->payload_offset);
  if (payload.size() < kPayloadNonceSize) return fail("age payload is truncated: its nonce is incomplete");
  auto payload_key = SecureBuffer::allocate(crypto_aead_chacha20poly1305_ietf_KEYBYTES);
  if (!payload_key) return std::unexpected(payload_key.error());
  if (auto derived = hkdf_sha256(file_key->bytes(), payload.first(kPayloadNonceSize), "payload",
                                 payload_key->bytes());
      !derived) {
    return std::unexpected(derived.error());
  }
  const std::span<const std::uint8_t> sealed = payload.subspan(kPayloadNonceSize);
  if (sealed.empty()) return fail("age payload is truncated: it has no chunk");
  constexpr std::size_t sealed_chunk = kChunkSize + kTagSize;
  const std::size_t chunks = (sealed.size() + sealed_chunk - 1) / sealed_chunk;
  const std::size_t last_size = sealed.size() - (chunks - 1) * sealed_chunk;
  if (last_size < kTagSize) return fail("age payload is truncated: its last chunk is shorter than a tag");
  if (chunks > 1 && last_size == kTagSize) return fail("age payload is malformed: its last chunk is empty");

  auto plaintext = SecureBuffer::allocate(sealed.size() - chunks * kTagSize);
  if (!plaintext) return plaintext;
  std::size_t out = 0;
  for (std::size_t index = 0; index < chunks; ++index) {
    const bool last = index + 1 == chunks;
    const std::span<const std::uint8_t> chunk = sealed.subspan(index * sealed_chunk, last ? last_size : sealed_chunk);
    const auto nonce = chunk_nonce(index, last);
    unsigned long long written = 0;
    if (crypto_aead_chacha20poly1305_ietf_decrypt(plaintext->data() + out, &written, nullptr, chunk.data(),
                                                  chunk.size(), nullptr, 0, nonce.data(),
                                                  payload_key->data()) != 0) {
      return fail(fmt::format("age payload chunk {} of {} failed authentication: the file is truncated or "
                              "altered", index + 1, chunks));
    }
    out += static_cast<std::size_t>(written);
  }
  return plaintext;
}

}  // namespace veltra::base::age
