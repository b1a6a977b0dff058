// The sensitive store against real files: round trips (also across processes), limits, the snapshot's
// byte layout, and the faults that must never lose data (wrong password, missing or damaged salt,
// truncated or altered snapshot). Vaults are written at a low scrypt work factor through the options'
// test seam; the *RealWorkFactor* test uses the real one (512 MiB) and runs alone.
#include "veltra/core/config/sensitive_store.hpp"

#include <lz4.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/crypto/age_file.hpp"
#include "veltra/test_support/child_processes.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

constexpr int kTestWorkFactor = 10;

using base::testing::read_file_bytes;
using base::testing::succeeds_in_child_process;
using base::testing::write_file_bytes;

std::string repeat(std::string_view unit, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}

class SensitiveStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.resolve_local_data_dir = [this]() -> base::Result<fs::path> { return root_; };
    options_.scrypt_work_factor = kTestWorkFactor;
  }
  fs::path dir() const { return root_ / "stronghold"; }
  fs::path snapshot() const { return dir() / "vault.hold"; }
  fs::path salt() const { return dir() / "salt.txt"; }

  void set(std::string_view password, std::string_view key, std::string_view value) {
    auto result = set_sensitive_value(options_, password, key, value);
    ASSERT_TRUE(result) << result.error().message;
  }
  std::optional<std::string> get(std::string_view password, std::string_view key) {
    auto result = get_sensitive_value(options_, password, key);
    EXPECT_TRUE(result) << result.error().message;
    return result ? *result : std::nullopt;
  }

  base::TempDirectory temp_;
  fs::path root_ = temp_.path();
  SensitiveStoreOptions options_;
};

TEST_F(SensitiveStoreTest, FreshInstallationReadsNullAndCreatesOnlyThePrivateSalt) {
  EXPECT_EQ(get("pw", "token"), std::nullopt);
  ASSERT_TRUE(fs::is_regular_file(salt()));
  EXPECT_EQ(fs::file_size(salt()), 32u);
  EXPECT_FALSE(fs::exists(snapshot()));
  struct stat info {};
  ASSERT_EQ(stat(salt().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // No temporary file is left beside the salt.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
}

TEST_F(SensitiveStoreTest, StoresAndReplacesValuesUnderTheirExactKeys) {
  set("pw", "a", "first");
  set("pw", " a ", "spaced");
  set("pw", "empty", "");
  set("pw", "a", "second");
  EXPECT_EQ(get("pw", "a"), "second");
  EXPECT_EQ(get("pw", " a "), "spaced");
  EXPECT_EQ(get("pw", "empty"), std::optional<std::string>(""));
  struct stat info {};
  ASSERT_EQ(stat(snapshot().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SensitiveStoreTest, EmptyPasswordOpensItsOwnVault) {
  set("", "k", "v");
  EXPECT_EQ(get("", "k"), "v");
  EXPECT_FALSE(get_sensitive_value(options_, "pw", "k"));
}

TEST_F(SensitiveStoreTest, DeleteReportsWhetherAValueWentAndAlwaysRewritesTheSnapshot) {
  set("pw", "k", "v");
  struct stat before {};
  ASSERT_EQ(stat(snapshot().c_str(), &before), 0);
  auto missing = delete_sensitive_value(options_, "pw", "nothing");
  ASSERT_TRUE(missing) << missing.error().message;
  EXPECT_FALSE(*missing);
  struct stat after {};
  ASSERT_EQ(stat(snapshot().c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);  // replaced by a rename
  auto removed = delete_sensitive_value(options_, "pw", "k");
  ASSERT_TRUE(removed);
  EXPECT_TRUE(*removed);
  EXPECT_EQ(get("pw", "k"), std::nullopt);
}

TEST_F(SensitiveStoreTest, KeyAndValueLimitsAreCheckedBeforeAnyFileIsTouched) {
  const std::string key128 = repeat("é", 64) + repeat("k", 32) + repeat("🔑", 32);
  ASSERT_EQ(key128.size(), 64u * 2 + 32 + 32 * 4);
  struct Case {
    std::string key;
    std::string value;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"   ", "v", "Sensitive store key cannot be empty"},
      {"", "v", "Sensitive store key cannot be empty"},
      {"\u3000\t\u2029", "v", "Sensitive store key cannot be empty"},
      {key128 + "x", "v", "Sensitive store key too long (max 128 characters)"},
      {"k", repeat("值", 16385), "Sensitive store value too long (max 16384 characters)"},
      {key128, repeat("值", 16384), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    auto result = set_sensitive_value(options_, "pw", c.key, c.value);
    if (c.error.empty()) {
      ASSERT_TRUE(result) << result.error().message;
      EXPECT_EQ(get("pw", c.key), c.value);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message, c.error);
      EXPECT_FALSE(fs::exists(dir()));
      auto read = get_sensitive_value(options_, "pw", c.key);
      if (c.value.size() < 100) {
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message, c.error);
      }
    }
  }
}

TEST_F(SensitiveStoreTest, RoundTripsAcrossProcesses) {
  // Each step runs in its own process: nothing survives between calls but the files.
  EXPECT_TRUE(succeeds_in_child_process([&] { return set_sensitive_value(options_, "pw", "api", "sk-1").has_value(); }));
  EXPECT_TRUE(succeeds_in_child_process([&] { return set_sensitive_value(options_, "pw", "user", "ada").has_value(); }));
  EXPECT_TRUE(succeeds_in_child_process([&] {
    auto value = get_sensitive_value(options_, "pw", "api");
    return value && *value == std::optional<std::string>("sk-1");
  }));
  EXPECT_TRUE(succeeds_in_child_process([&] { return delete_sensitive_value(options_, "pw", "api").value_or(false); }));
  EXPECT_EQ(get("pw", "api"), std::nullopt);
  EXPECT_EQ(get("pw", "user"), "ada");
}

TEST_F(SensitiveStoreTest, WrongPasswordFailsEveryCommandAndChangesNothing) {
  set("right", "k", "v");
  const auto before = read_file_bytes(snapshot());
  auto read = get_sensitive_value(options_, "wrong", "k");
  auto write = set_sensitive_value(options_, "wrong", "k", "overwritten");
  auto remove = delete_sensitive_value(options_, "wrong", "k");
  for (const std::string& message : {read.error().message, write.error().message, remove.error().message}) {
    EXPECT_TRUE(message.starts_with("Failed to open sensitive store snapshot " + snapshot().string() + ": "))
        << message;
    EXPECT_NE(message.find("vault password is wrong"), std::string::npos) << message;
  }
  EXPECT_EQ(read_file_bytes(snapshot()), before);
  EXPECT_EQ(get("right", "k"), "v");
}

TEST_F(SensitiveStoreTest, MissingOrDamagedSaltIsAnErrorAndNeverReplaced) {
  set("pw", "k", "v");
  const auto salt_bytes = read_file_bytes(salt());
  const auto snapshot_bytes = read_file_bytes(snapshot());

  fs::remove(salt());
  auto read = get_sensitive_value(options_, "pw", "k");
  auto write = set_sensitive_value(options_, "pw", "k", "w");
  ASSERT_FALSE(read);
  ASSERT_FALSE(write);
  for (const std::string& message : {read.error().message, write.error().message}) {
    EXPECT_TRUE(message.starts_with("Sensitive store salt file " + salt().string() + " is missing")) << message;
  }
  EXPECT_FALSE(fs::exists(salt()));

  std::vector<std::uint8_t> shorter(salt_bytes.begin(), salt_bytes.end() - 1);
  std::vector<std::uint8_t> longer = salt_bytes;
  longer.push_back('\n');
  for (const auto& damaged : {shorter, longer}) {
    write_file_bytes(salt(), damaged);
    auto result = set_sensitive_value(options_, "pw", "k", "w");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find(fmt::format("holds {} bytes instead of 32", damaged.size())),
              std::string::npos)
        << result.error().message;
    EXPECT_EQ(read_file_bytes(salt()), damaged);
  }

  auto other = salt_bytes;
  other[0] ^= 1;
  write_file_bytes(salt(), other);
  auto result = get_sensitive_value(options_, "pw", "k");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message.find("salt.txt is not the salt"), std::string::npos);

  write_file_bytes(salt(), salt_bytes);
  EXPECT_EQ(read_file_bytes(snapshot()), snapshot_bytes);
  EXPECT_EQ(get("pw", "k"), "v");
}

TEST_F(SensitiveStoreTest, TruncatedOrAlteredSnapshotIsRefusedAndKept) {
  set("pw", "k", "v");
  const auto good = read_file_bytes(snapshot());
  auto header = base::age::read_header(std::span(good).subspan(7));
  ASSERT_TRUE(header);
  const std::size_t payload = 7 + header->payload_offset;
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"empty file", [](auto& f) { f.clear(); }, "truncated (0 bytes"},
      {"cut inside the magic", [](auto& f) { f.resize(3); }, "truncated (3 bytes"},
      {"other magic", [](auto& f) { f[0] = 'X'; }, "does not begin with \"PARTI\""},
      {"other version", [](auto& f) { f[5] = 0x04; }, "unsupported snapshot format version 04 00"},
      {"cut in the age header", [](auto& f) { f.resize(40); }, "age header is truncated"},
      {"cut in the payload", [](auto& f) { f.resize(f.size() - 1); }, "failed authentication"},
      {"payload altered", [&](auto& f) { f[payload + 20] ^= 1; }, "failed authentication"},
      {"header MAC altered", [&](auto& f) { f[payload - 2] = f[payload - 2] == 'A' ? 'B' : 'A'; }, "MAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto damaged = good;
    c.damage(damaged);
    write_file_bytes(snapshot(), damaged);
    auto write = set_sensitive_value(options_, "pw", "k2", "v2");
    ASSERT_FALSE(write);
    EXPECT_TRUE(write.error().message.starts_with("Failed to open sensitive store snapshot ")) << write.error().message;
    EXPECT_NE(write.error().message.find(c.expected), std::string::npos) << write.error().message;
    EXPECT_EQ(read_file_bytes(snapshot()), damaged);
  }
  write_file_bytes(snapshot(), good);
  EXPECT_EQ(get("pw", "k"), "v");
}

TEST_F(SensitiveStoreTest, SnapshotLayoutIsPartiThenAgeScryptThenLz4State) {
  set("pw", "b", "2");
  set("pw", "a", "1");
  const auto file = read_file_bytes(snapshot());
  ASSERT_GE(file.size(), 7u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 7), std::string("PARTI\x03\x00", 7));
  const auto age_file = std::span(file).subspan(7);
  auto header = base::age::read_header(age_file);
  ASSERT_TRUE(header) << header.error().message;
  ASSERT_EQ(header->stanzas.size(), 1u);
  EXPECT_EQ(header->stanzas[0].type, "scrypt");
  EXPECT_EQ(header->stanzas[0].arguments.at(1), std::to_string(kTestWorkFactor));

  const auto salt_bytes = read_file_bytes(salt());
  auto key = derive_sensitive_store_key("pw", salt_bytes);
  ASSERT_TRUE(key);
  auto plaintext = base::age::decrypt_with_passphrase(age_file, key->bytes());
  ASSERT_TRUE(plaintext) << plaintext.error().message;
  ASSERT_GE(plaintext->size(), 4u);
  const std::uint8_t* p = plaintext->data();
  const std::uint32_t size = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  std::string state(size, '\0');
  ASSERT_EQ(LZ4_decompress_safe(reinterpret_cast<const char*>(p + 4), state.data(),
                                static_cast<int>(plaintext->size() - 4), static_cast<int>(size)),
            static_cast<int>(size));
  auto u32 = [](std::size_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  const std::string partition = "miravo-sensitive-store";
  const std::string expected = u32(1) + u32(partition.size()) + partition + u32(2) + u32(1) + "a" + u32(1) + "1" +
                               u32(1) + "b" + u32(1) + "2";
  EXPECT_EQ(state, expected);
}

TEST_F(SensitiveStoreTest, StoredValueThatIsNotUtf8IsReportedOnRead) {
  set("pw", "k", std::string("ok\xff", 3));
  auto result = get_sensitive_value(options_, "pw", "k");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "Stored sensitive value is not valid UTF-8: invalid UTF-8 sequence at byte 2");
}

TEST_F(SensitiveStoreTest, ConcurrentWritesAreSerialisedAndNoneIsLost) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 3; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < 3; ++i) {
        auto result = set_sensitive_value(options_, "pw", fmt::format("key-{}-{}", t, i), "v");
        EXPECT_TRUE(result) << result.error().message;
      }
    });
  }
  for (auto& writer : writers) writer.join();
  for (int t = 0; t < 3; ++t) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(get("pw", fmt::format("key-{}-{}", t, i)), "v");
  }
}

TEST_F(SensitiveStoreTest, UnresolvableOrUnusableDirectoriesGiveTheirErrors) {
  SensitiveStoreOptions broken = options_;
  broken.resolve_local_data_dir = []() -> base::Result<fs::path> { return base::fail("no home directory"); };
  auto unresolved = get_sensitive_value(broken, "pw", "k");
  ASSERT_FALSE(unresolved);
  EXPECT_EQ(unresolved.error().message, "Failed to resolve app local data directory: no home directory");

  write_file_bytes(root_ / "file", std::vector<std::uint8_t>{'x'});
  broken.resolve_local_data_dir = [this]() -> base::Result<fs::path> { return root_ / "file"; };
  auto uncreatable = set_sensitive_value(broken, "pw", "k", "v");
  ASSERT_FALSE(uncreatable);
  EXPECT_TRUE(uncreatable.error().message.starts_with("Failed to create sensitive store directory ")) << uncreatable.error().message;
}

TEST_F(SensitiveStoreTest, RealWorkFactorSnapshotRoundTrips) {
  options_.scrypt_work_factor = kSnapshotScryptWorkFactor;
  set("pw", "k", "real");
  EXPECT_EQ(get("pw", "k"), "real");
  const auto file = read_file_bytes(snapshot());
  auto header = base::age::read_header(std::span(file).subspan(7));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->stanzas.at(0).arguments.at(1), "19");
}

}  // namespace
}  // namespace veltra::core
