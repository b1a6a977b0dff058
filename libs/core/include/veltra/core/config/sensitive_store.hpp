// The sensitive store: small secret texts of the front end, each under a text key, in one encrypted
// snapshot file `vault.hold` in the store directory `stronghold` of the application's local data
// directory, beside its own 32-byte salt `salt.txt`.
//
// Every command opens the store from disk with the caller's vault password, does its one operation,
// saves the snapshot when it changed something and forgets everything: nothing stays in memory
// between calls. The encryption key is Argon2id (version 0x13, 19456 KiB, 2 passes, 1 lane, 32 bytes)
// over the password and the salt; it is recomputed on every call.
//
// Snapshot layout: "PARTI", the version bytes 03 00, then an age v1 file (see age_file.hpp) with one
// scrypt stanza of work factor 19 whose passphrase is the 32-byte key. The age plaintext is
//   <uncompressed size: u32 little-endian><LZ4 block of the serialised state>
// and the serialised state is, all integers u32 little-endian:
//   <partition count> then per partition <name length><name><entry count>
//   then per entry <key length><key bytes><value length><value bytes>.
// All values live in the partition "miravo-sensitive-store".
//
// Invariants:
//   - `salt.txt` and `vault.hold` are mode 0600 and only ever replaced whole: written to a temporary
//     file beside the target, flushed, then renamed over it (a reader never sees half a file).
//   - A salt is created only when neither it nor the snapshot exists: a missing or damaged salt next
//     to an existing snapshot is an error, never a new salt (which would lock the snapshot for good).
//   - A failure before the save leaves `vault.hold` as it was; a failed save leaves the old snapshot.
//   - The three commands are serialised process-wide from opening the store to saving it, so two
//     overlapping writes cannot lose one of them.
// Workload: a handful of small values; each call costs one Argon2id derivation and one or two scrypt
// runs (512 MiB of memory each at work factor 19).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/crypto/secure_buffer.hpp"

namespace veltra::core {

inline constexpr std::string_view kSensitiveStoreDirName = "stronghold";
inline constexpr std::string_view kSensitiveSnapshotFileName = "vault.hold";
inline constexpr std::string_view kSensitiveSaltFileName = "salt.txt";
inline constexpr std::string_view kSensitiveStorePartition = "miravo-sensitive-store";
inline constexpr std::size_t kSensitiveSaltSize = 32;
inline constexpr std::size_t kMaxSensitiveKeyChars = 128;
inline constexpr std::size_t kMaxSensitiveValueChars = 16384;
// The scrypt work factor of every snapshot the application writes (and the highest it opens).
inline constexpr int kSnapshotScryptWorkFactor = 19;

// Where the store lives.
struct SensitiveStorePaths {
  std::filesystem::path dir;            // <local data dir>/stronghold
  std::filesystem::path snapshot_path;  // dir / "vault.hold"
  std::filesystem::path salt_path;      // dir / "salt.txt"
};

// What the commands need from the application.
struct SensitiveStoreOptions {
  // Resolves the application's local data directory; a failure's text is reported as
  // "Failed to resolve app local data directory: <text>".
  std::function<base::Result<std::filesystem::path>()> resolve_local_data_dir;
  // scrypt work factor of the snapshots written. Only tests lower it (512 MiB per run at 19).
  int scrypt_work_factor = kSnapshotScryptWorkFactor;
};

// Nothing when `key` is acceptable; otherwise "Sensitive store key cannot be empty" (blank after
// trimming Unicode white space) or "Sensitive store key too long (max 128 characters)".
base::Result<void> validate_sensitive_key(std::string_view key);

// The store's paths under the resolved local data directory, or "Failed to resolve app local data
// directory: <text>".
base::Result<SensitiveStorePaths> sensitive_store_paths(const SensitiveStoreOptions& options);

// The 32-byte store key: Argon2id over the UTF-8 password (empty allowed) and `salt`. Fails only when
// memory for Argon2id is refused.
base::Result<base::SecureBuffer> derive_sensitive_store_key(std::string_view password, std::span<const std::uint8_t> salt);

// An opened store: the decrypted partitions, the snapshot path and the key. Move-only; the entries are
// wiped when it is destroyed.
class OpenSensitiveStore {
 public:
  using Partition = std::map<std::string, std::string>;

  OpenSensitiveStore(std::filesystem::path snapshot_path, base::SecureBuffer key, int scrypt_work_factor,
                     std::map<std::string, Partition> partitions);
  ~OpenSensitiveStore();
  OpenSensitiveStore(OpenSensitiveStore&&) noexcept = default;
  OpenSensitiveStore& operator=(OpenSensitiveStore&&) noexcept = default;

  // The named partition when the snapshot holds it; fails when it does not.
  base::Result<Partition*> load_partition(std::string_view name);
  // A new empty partition of that name (an existing one is kept and returned).
  base::Result<Partition*> create_partition(std::string_view name);
  // Writes every partition to the snapshot file (temporary file, flush, rename); the old snapshot
  // stays in place when this fails.
  base::Result<void> commit();

  const std::filesystem::path& snapshot_path() const { return snapshot_path_; }

 private:
  std::filesystem::path snapshot_path_;
  base::SecureBuffer key_;
  int scrypt_work_factor_ = kSnapshotScryptWorkFactor;
  std::map<std::string, Partition> partitions_;
};

// Creates the store directory, reads or creates the salt, derives the key and decrypts the snapshot
// (an absent snapshot gives an empty store). Errors begin "Failed to create " (directory),
// "Failed to read sensitive store salt file " / "Sensitive store salt file " (salt) or
// "Failed to open " (wrong password, damaged or unreadable snapshot).
base::Result<OpenSensitiveStore> open_sensitive_store(const SensitiveStorePaths& paths, std::string_view password,
                                                int scrypt_work_factor = kSnapshotScryptWorkFactor);

// The value stored under `key`, or nullopt when there is none. Never writes the snapshot (it may
// create the directory and the salt).
base::Result<std::optional<std::string>> get_sensitive_value(const SensitiveStoreOptions& options,
                                                       std::string_view vault_password, std::string_view key);

// Stores `value` (at most 16384 characters, empty allowed) under `key`, replacing any earlier value,
// and saves the snapshot.
base::Result<void> set_sensitive_value(const SensitiveStoreOptions& options, std::string_view vault_password,
                                 std::string_view key, std::string_view value);

// Removes the value under `key` and saves the snapshot (also when there was none); true when a value
// was removed.
base::Result<bool> delete_sensitive_value(const SensitiveStoreOptions& options, std::string_view vault_password,
                                    std::string_view key);

}  // namespace veltra::core
