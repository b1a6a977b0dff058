// The sensitive store: Argon2id key from libargon2, age v1 snapshot (age_file.cpp), LZ4 block
// compression from liblz4, guarded memory from libsodium.
#include "veltra/core/config/sensitive_store.hpp"

#include <argon2.h>
#include <fcntl.h>
#include <lz4.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

#include <fmt/core.h>

#include "veltra/base/crypto/age_file.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/base/files/atomic_file.hpp"

namespace veltra::core {
namespace {

constexpr std::string_view kSnapshotMagic = "PARTI";
constexpr std::uint8_t kSnapshotVersion[2] = {0x03, 0x00};
constexpr std::size_t kSnapshotHeaderSize = 7;
constexpr std::uint32_t kArgon2MemoryKiB = 19456;
constexpr std::uint32_t kArgon2Passes = 2;
constexpr std::uint32_t kArgon2Lanes = 1;
// Far above any real store; refuses to allocate for a nonsensical size field.
constexpr std::uint32_t kMaxStateSize = 256u * 1024 * 1024;

// Serialises the three commands from opening the store to saving it.
std::mutex& store_mutex() {
  static std::mutex mutex;
  return mutex;
}

base::Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return base::fail(base::errno_text(errno));
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return base::fail(base::errno_text(error));
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

void put_u32(std::uint8_t*& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) *out++ = static_cast<std::uint8_t>(value >> (8 * i));
}

void put_bytes(std::uint8_t*& out, std::string_view bytes) {
  put_u32(out, static_cast<std::uint32_t>(bytes.size()));
  std::memcpy(out, bytes.data(), bytes.size());
  out += bytes.size();
}

// Reads the state format of the header comment; every length is checked against what is left.
class StateReader {
 public:
  explicit StateReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  base::Result<std::uint32_t> u32() {
    if (bytes_.size() - offset_ < 4) return base::fail("the state ends inside a length field");
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{bytes_[offset_ + i]} << (8 * i);
    offset_ += 4;
    return value;
  }

  base::Result<std::string> text() {
    auto length = u32();
    if (!length) return std::unexpected(length.error());
    if (bytes_.size() - offset_ < *length) return base::fail("a length field runs past the end of the state");
    std::string value(reinterpret_cast<const char*>(bytes_.data() + offset_), *length);
    offset_ += *length;
    return value;
  }

  bool at_end() const { return offset_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

base::Result<std::map<std::string, OpenSensitiveStore::Partition>> parse_state(std::span<const std::uint8_t> state) {
  StateReader reader(state);
  std::map<std::string, OpenSensitiveStore::Partition> partitions;
  auto partition_count = reader.u32();
  if (!partition_count) return std::unexpected(partition_count.error());
  for (std::uint32_t p = 0; p < *partition_count; ++p) {
    auto name = reader.text();
    if (!name) return std::unexpected(name.error());
    auto entry_count = reader.u32();
    if (!entry_count) return std::unexpected(entry_count.error());
    auto& partition = partitions[*name];
    for (std::uint32_t e = 0; e < *entry_count; ++e) {
      auto key = reader.text();
      if (!key) return std::unexpected(key.error());
      auto value = reader.text();
      if (!value) return std::unexpected(value.error());
      partition.insert_or_assign(std::move(*key), std::move(*value));
    }
  }
  if (!reader.at_end()) return base::fail("bytes follow the last partition");
  return partitions;
}

// Decrypts and decodes snapshot bytes into partitions.
base::Result<std::map<std::string, OpenSensitiveStore::Partition>> decode_snapshot(std::span<const std::uint8_t> file,
                                                                             const base::SecureBuffer& key,
                                                                             int max_work_factor) {
  if (file.size() < kSnapshotHeaderSize) {
    return base::fail(fmt::format("the file is truncated ({} bytes, shorter than its {}-byte header)", file.size(),
                            kSnapshotHeaderSize));
  }
  if (std::memcmp(file.data(), kSnapshotMagic.data(), kSnapshotMagic.size()) != 0) {
    return base::fail("the file does not begin with \"PARTI\": it is not a sensitive store snapshot");
  }
  if (file[5] != kSnapshotVersion[0] || file[6] != kSnapshotVersion[1]) {
    return base::fail(fmt::format("unsupported snapshot format version {:02x} {:02x} (expected 03 00)", file[5], file[6]));
  }
  auto plaintext = base::age::decrypt_with_passphrase(file.subspan(kSnapshotHeaderSize), key.bytes(), max_work_factor);
  if (!plaintext) {
    if (plaintext.error().code() == base::age::kWrongPassphraseCode) {
      return base::fail("the vault password is wrong, or salt.txt is not the salt this snapshot was written with");
    }
    return std::unexpected(plaintext.error());
  }
  if (plaintext->size() < 4) return base::fail("the decrypted content is too short for its size field");
  std::uint32_t state_size = 0;
  for (int i = 0; i < 4; ++i) state_size |= std::uint32_t{plaintext->data()[i]} << (8 * i);
  if (state_size > kMaxStateSize) return base::fail(fmt::format("the decrypted content claims {} bytes", state_size));
  auto state = base::SecureBuffer::allocate(state_size);
  if (!state) return std::unexpected(state.error());
  const int decoded = LZ4_decompress_safe(reinterpret_cast<const char*>(plaintext->data() + 4),
                                          reinterpret_cast<char*>(state->data()),
                                          static_cast<int>(plaintext->size() - 4), static_cast<int>(state_size));
  if (decoded < 0 || static_cast<std::uint32_t>(decoded) != state_size) {
    return base::fail("the decrypted content is not a valid LZ4 block of the size it declares");
  }
  auto partitions = parse_state(state->bytes());
  if (!partitions) return base::fail(fmt::format("the decrypted state is malformed: {}", partitions.error().message));
  return partitions;
}

// Reads the salt, or creates it when neither the salt nor the snapshot exists.
base::Result<std::array<std::uint8_t, kSensitiveSaltSize>> read_or_create_salt(const SensitiveStorePaths& paths) {
  std::array<std::uint8_t, kSensitiveSaltSize> salt{};
  struct stat info {};
  if (::stat(paths.salt_path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      return base::fail(fmt::format("Failed to read sensitive store salt file {}: it is not a regular file", paths.salt_path.string()));
    }
    if (info.st_size != static_cast<off_t>(kSensitiveSaltSize)) {
      return base::fail(fmt::format("Failed to read sensitive store salt file {}: it holds {} bytes instead of {}; restore "
                              "the original file (a new salt would make the stored values unreadable)",
                              paths.salt_path.string(), static_cast<long long>(info.st_size), kSensitiveSaltSize));
    }
    auto bytes = read_whole_file(paths.salt_path);
    if (!bytes) {
      return base::fail(fmt::format("Failed to read sensitive store salt file {}: {}", paths.salt_path.string(), bytes.error().message));
    }
    if (bytes->size() != kSensitiveSaltSize) {
      return base::fail(fmt::format("Failed to read sensitive store salt file {}: it holds {} bytes instead of {}; restore "
                              "the original file (a new salt would make the stored values unreadable)",
                              paths.salt_path.string(), bytes->size(), kSensitiveSaltSize));
    }
    std::copy(bytes->begin(), bytes->end(), salt.begin());
    sodium_memzero(bytes->data(), bytes->size());
    return salt;
  }
  if (errno != ENOENT) {
    return base::fail(fmt::format("Failed to read sensitive store salt file {}: {}", paths.salt_path.string(), base::errno_text(errno)));
  }
  struct stat snapshot_info {};
  if (::stat(paths.snapshot_path.c_str(), &snapshot_info) == 0 || errno != ENOENT) {
    return base::fail(fmt::format("Sensitive store salt file {} is missing while the snapshot {} exists; restore the "
                            "original salt file: a new salt would make every stored value unreadable",
                            paths.salt_path.string(), paths.snapshot_path.string()));
  }
  if (auto ready = base::ensure_sodium_ready(); !ready) return std::unexpected(ready.error());
  randombytes_buf(salt.data(), salt.size());
  if (auto written = base::write_file_atomically(paths.salt_path, salt, 0600); !written) {
    return base::fail(fmt::format("Failed to create sensitive store salt file {}: {}", paths.salt_path.string(),
                            written.error().message));
  }
  return salt;
}

// Load the partition, or create it when loading fails.
base::Result<OpenSensitiveStore::Partition*> partition_step(OpenSensitiveStore& store) {
  if (auto loaded = store.load_partition(kSensitiveStorePartition)) return loaded;
  auto created = store.create_partition(kSensitiveStorePartition);
  if (!created) {
    return base::fail(fmt::format("Failed to load or create sensitive store partition \"{}\": {}",
                            kSensitiveStorePartition, created.error().message));
  }
  return created;
}

// What every command works on: the opened store and its partition.
struct CommandStore {
  OpenSensitiveStore store;
  OpenSensitiveStore::Partition* partition = nullptr;
};

// Paths, opening and the partition: what every command does before its own step. The caller holds
// `store_mutex()` for as long as it uses the result.
base::Result<CommandStore> open_for_command(const SensitiveStoreOptions& options, std::string_view password) {
  auto paths = sensitive_store_paths(options);
  if (!paths) return std::unexpected(paths.error());
  auto store = open_sensitive_store(*paths, password, options.scrypt_work_factor);
  if (!store) return std::unexpected(store.error());
  CommandStore command{std::move(*store)};
  auto partition = partition_step(command.store);
  if (!partition) return std::unexpected(partition.error());
  command.partition = *partition;
  return command;
}

base::Result<void> save_after_command(OpenSensitiveStore& store) {
  if (auto saved = store.commit(); !saved) {
    return base::fail(fmt::format("Failed to save sensitive store snapshot {}: {}", store.snapshot_path().string(),
                            saved.error().message));
  }
  return {};
}

// The byte offset of the first ill-formed sequence in `text`, if any.
std::optional<std::size_t> first_invalid_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return static_cast<std::size_t>(start);
  }
  return std::nullopt;
}

void wipe(std::string& text) {
  if (!text.empty()) sodium_memzero(text.data(), text.size());
}

}  // namespace

base::Result<void> validate_sensitive_key(std::string_view key) {
  if (base::trim_white_space(key).empty()) return base::fail("Sensitive store key cannot be empty");
  if (base::count_scalars(key) > kMaxSensitiveKeyChars) {
    return base::fail(fmt::format("Sensitive store key too long (max {} characters)", kMaxSensitiveKeyChars));
  }
  return {};
}

base::Result<SensitiveStorePaths> sensitive_store_paths(const SensitiveStoreOptions& options) {
  base::Result<std::filesystem::path> local = options.resolve_local_data_dir
                                            ? options.resolve_local_data_dir()
                                            : base::fail("no local data directory resolver is configured");
  if (!local) return base::fail(fmt::format("Failed to resolve app local data directory: {}", local.error().message));
  SensitiveStorePaths paths;
  paths.dir = *local / kSensitiveStoreDirName;
  paths.snapshot_path = paths.dir / kSensitiveSnapshotFileName;
  paths.salt_path = paths.dir / kSensitiveSaltFileName;
  return paths;
}

base::Result<base::SecureBuffer> derive_sensitive_store_key(std::string_view password, std::span<const std::uint8_t> salt) {
  auto key = base::SecureBuffer::allocate(32);
  if (!key) return key;
  const int status = argon2id_hash_raw(kArgon2Passes, kArgon2MemoryKiB, kArgon2Lanes,
                                       password.empty() ? "" : password.data(), password.size(), salt.data(),
                                       salt.size(), key->data(), key->size());
  if (status != ARGON2_OK) {
    return base::fail(fmt::format("Argon2id key derivation failed: {}", argon2_error_message(status)));
  }
  return key;
}

OpenSensitiveStore::OpenSensitiveStore(std::filesystem::path snapshot_path, base::SecureBuffer key, int scrypt_work_factor,
                                       std::map<std::string, Partition> partitions)
    : snapshot_path_(std::move(snapshot_path)),
      key_(std::move(key)),
      scrypt_work_factor_(scrypt_work_factor),
      partitions_(std::move(partitions)) {}

OpenSensitiveStore::~OpenSensitiveStore() {
  // Keys name values and are not secret; the values are wiped before their memory is released.
  for (auto& [name, partition] : partitions_) {
    for (auto& [key, value] : partition) wipe(value);
  }
}

base::Result<OpenSensitiveStore::Partition*> OpenSensitiveStore::load_partition(std::string_view name) {
  auto found = partitions_.find(std::string(name));
  if (found == partitions_.end()) return base::fail(fmt::format("the snapshot has no partition \"{}\"", name));
  return &found->second;
}

base::Result<OpenSensitiveStore::Partition*> OpenSensitiveStore::create_partition(std::string_view name) {
  return &partitions_[std::string(name)];
}

base::Result<void> OpenSensitiveStore::commit() {
  std::size_t state_size = 4;
  for (const auto& [name, partition] : partitions_) {
    state_size += 8 + name.size();
    for (const auto& [key, value] : partition) state_size += 8 + key.size() + value.size();
  }
  if (state_size > kMaxStateSize) return base::fail(fmt::format("the store state of {} bytes is too large", state_size));
  auto state = base::SecureBuffer::allocate(state_size);
  if (!state) return std::unexpected(state.error());
  std::uint8_t* out = state->data();
  put_u32(out, static_cast<std::uint32_t>(partitions_.size()));
  for (const auto& [name, partition] : partitions_) {
    put_bytes(out, name);
    put_u32(out, static_cast<std::uint32_t>(partition.size()));
    for (const auto& [key, value] : partition) {
      put_bytes(out, key);
      put_bytes(out, value);
    }
  }

  const int bound = LZ4_compressBound(static_cast<int>(state_size));
  auto compressed = base::SecureBuffer::allocate(4 + static_cast<std::size_t>(bound));
  if (!compressed) return std::unexpected(compressed.error());
  out = compressed->data();
  put_u32(out, static_cast<std::uint32_t>(state_size));
  const int compressed_size = LZ4_compress_default(reinterpret_cast<const char*>(state->data()),
                                                   reinterpret_cast<char*>(out), static_cast<int>(state_size), bound);
  if (compressed_size <= 0) return base::fail("LZ4 compression of the store state failed");
  compressed->shrink(4 + static_cast<std::size_t>(compressed_size));

  auto encrypted = base::age::encrypt_with_passphrase(compressed->bytes(), key_.bytes(), scrypt_work_factor_);
  if (!encrypted) return std::unexpected(encrypted.error());
  std::vector<std::uint8_t> file(kSnapshotMagic.begin(), kSnapshotMagic.end());
  file.insert(file.end(), std::begin(kSnapshotVersion), std::end(kSnapshotVersion));
  file.insert(file.end(), encrypted->begin(), encrypted->end());
  return base::write_file_atomically(snapshot_path_, file, 0600);
}

base::Result<OpenSensitiveStore> open_sensitive_store(const SensitiveStorePaths& paths, std::string_view password,
                                                int scrypt_work_factor) {
  std::error_code error;
  std::filesystem::create_directories(paths.dir, error);
  if (error) {
    return base::fail(fmt::format("Failed to create sensitive store directory {}: {}", paths.dir.string(), error.message()));
  }
  auto salt = read_or_create_salt(paths);
  if (!salt) return std::unexpected(salt.error());
  auto key = derive_sensitive_store_key(password, *salt);
  sodium_memzero(salt->data(), salt->size());
  if (!key) return std::unexpected(key.error());

  std::map<std::string, OpenSensitiveStore::Partition> partitions;
  struct stat info {};
  if (::stat(paths.snapshot_path.c_str(), &info) == 0) {
    auto file = read_whole_file(paths.snapshot_path);
    if (!file) {
      return base::fail(fmt::format("Failed to open sensitive store snapshot {}: {}", paths.snapshot_path.string(),
                              file.error().message));
    }
    auto decoded = decode_snapshot(*file, *key, std::max(scrypt_work_factor, kSnapshotScryptWorkFactor));
    if (!decoded) {
      return base::fail(fmt::format("Failed to open sensitive store snapshot {}: {}", paths.snapshot_path.string(),
                              decoded.error().message));
    }
    partitions = std::move(*decoded);
  } else if (errno != ENOENT) {
    return base::fail(fmt::format("Failed to open sensitive store snapshot {}: {}", paths.snapshot_path.string(), base::errno_text(errno)));
  }
  return OpenSensitiveStore(paths.snapshot_path, std::move(*key), scrypt_work_factor, std::move(partitions));
}

base::Result<std::optional<std::string>> get_sensitive_value(const SensitiveStoreOptions& options,
                                                       std::string_view vault_password, std::string_view key) {
  if (auto valid = validate_sensitive_key(key); !valid) return std::unexpected(valid.error());
  std::lock_guard lock(store_mutex());
  auto command = open_for_command(options, vault_password);
  if (!command) return std::unexpected(command.error());
  OpenSensitiveStore::Partition& partition = *command->partition;
  auto found = partition.find(std::string(key));
  if (found == partition.end()) return std::nullopt;
  if (auto bad = first_invalid_utf8(found->second)) {
    return base::fail(fmt::format("Stored sensitive value is not valid UTF-8: invalid UTF-8 sequence at byte {}", *bad));
  }
  return std::optional<std::string>(found->second);
}

base::Result<void> set_sensitive_value(const SensitiveStoreOptions& options, std::string_view vault_password,
                                 std::string_view key, std::string_view value) {
  if (auto valid = validate_sensitive_key(key); !valid) return std::unexpected(valid.error());
  if (base::count_scalars(value) > kMaxSensitiveValueChars) {
    return base::fail(fmt::format("Sensitive store value too long (max {} characters)", kMaxSensitiveValueChars));
  }
  std::lock_guard lock(store_mutex());
  auto command = open_for_command(options, vault_password);
  if (!command) return std::unexpected(command.error());
  OpenSensitiveStore::Partition& partition = *command->partition;
  partition.insert_or_assign(std::string(key), std::string(value));
  return save_after_command(command->store);
}

base::Result<bool> delete_sensitive_value(const SensitiveStoreOptions& options, std::string_view vault_password,
                                    std::string_view key) {
  if (auto valid = validate_sensitive_key(key); !valid) return std::unexpected(valid.error());
  std::lock_guard lock(store_mutex());
  auto command = open_for_command(options, vault_password);
  if (!command) return std::unexpected(command.error());
  OpenSensitiveStore::Partition& partition = *command->partition;
  bool removed = false;
  if (auto found = partition.find(std::string(key)); found != partition.end()) {
    wipe(found->second);
    partition.erase(found);
    removed = true;
  }
  if (auto saved = save_after_command(command->store); !saved) return std::unexpected(saved.error());
  return removed;
}

}  // namespace veltra::core
