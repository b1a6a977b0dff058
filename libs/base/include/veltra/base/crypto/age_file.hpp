// The age version 1 encrypted file format (age-encryption.org/v1) with a scrypt passphrase recipient.
//
// A file is a text header followed by a binary payload:
//
//   age-encryption.org/v1
//   -> scrypt <base64 16-byte salt> <work factor>
//   <base64 wrapped file key: 32 bytes>
//   --- <base64 HMAC-SHA-256 of the header up to and including "---">
//   <16-byte nonce><STREAM chunks of 64 KiB plaintext, ChaCha20-Poly1305 each>
//
// Base64 is the standard alphabet without padding, body lines are cut at 64 columns. The file key is
// 16 random bytes, wrapped with ChaCha20-Poly1305 under scrypt(passphrase, "age-encryption.org/v1/
// scrypt" + salt, N = 2^work factor, r = 8, p = 1); the header MAC key and the payload key come from
// HKDF-SHA-256 over the file key ("header"; the nonce as salt with "payload"). Each STREAM chunk has
// the nonce <11-byte big-endian counter><1 on the last chunk, else 0>. A scrypt stanza must be the only
// stanza of its file.
//
// Invariants: decryption checks everything it reads (canonical base64, line lengths, the header MAC,
// every chunk's tag, the last-chunk flag, no bytes after the last chunk) and returns either the whole
// plaintext or an error; it never returns a prefix. Plaintext and key material stay in guarded memory.
// Memory: scrypt needs 128 × 8 × 2^work factor bytes (512 MiB at 19) during every encrypt and decrypt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/crypto/secure_buffer.hpp"

namespace veltra::base::age {

// The first line of every version 1 file, without its line feed.
inline constexpr std::string_view kVersionLine = "age-encryption.org/v1";
// Decryption refuses scrypt stanzas above this work factor unless told otherwise (4 GiB of memory).
inline constexpr int kDefaultMaxWorkFactor = 22;
// Plaintext bytes per STREAM chunk.
inline constexpr std::size_t kChunkSize = 64 * 1024;

// The error code of a decryption whose passphrase does not unwrap the file key (see Error::code()).
inline constexpr std::string_view kWrongPassphraseCode = "WRONG_PASSPHRASE";

// One recipient stanza of a header, as written: type, arguments and the decoded body.
struct Stanza {
  std::string type;
  std::vector<std::string> arguments;
  std::vector<std::uint8_t> body;
};

// A parsed header: its stanzas, the decoded MAC, and where the payload begins.
struct Header {
  std::vector<Stanza> stanzas;
  std::array<std::uint8_t, 32> mac{};
  std::size_t payload_offset = 0;
};

// Parses the header of `file` without any key: the version line, the stanzas and the MAC line.
// Fails with a text naming the malformed line; the MAC is not checked here.
Result<Header> read_header(std::span<const std::uint8_t> file);

// Encrypts `plaintext` to a complete age file with one scrypt stanza of `work_factor` (1 to 30) for
// `passphrase` (any bytes, empty allowed). Fails only on a bad work factor or when memory for scrypt
// is refused.
Result<std::vector<std::uint8_t>> encrypt_with_passphrase(std::span<const std::uint8_t> plaintext,
                                                          std::span<const std::uint8_t> passphrase,
                                                          int work_factor);

// Decrypts a complete age file whose only stanza is a scrypt stanza. Fails with "WRONG_PASSPHRASE: …"
// when the passphrase does not unwrap the file key, and with a text saying what is wrong for a
// malformed, truncated or altered file, or for a work factor above `max_work_factor`.
Result<SecureBuffer> decrypt_with_passphrase(std::span<const std::uint8_t> file,
                                             std::span<const std::uint8_t> passphrase,
                                             int max_work_factor = kDefaultMaxWorkFactor);

}  // namespace veltra::base::age
