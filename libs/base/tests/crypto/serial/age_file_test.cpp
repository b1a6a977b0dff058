// age v1 files with a scrypt recipient: round trips, the header's text form, and every way a damaged
// or foreign file must be refused. Cross-checked against the age command-line tool when it is
// installed (driven through a pseudo-terminal, since it reads passphrases only from a terminal).
#include "veltra/base/crypto/age_file.hpp"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::base::age {
namespace {

constexpr int kTestWorkFactor = 8;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>((i * 131 + 7) % 251);
  return data;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(AgeFileTest, RoundTripsAcrossChunkBoundaries) {
  const auto passphrase = bytes_of("correct horse battery staple");
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, kChunkSize - 1, kChunkSize, kChunkSize + 1,
                           2 * kChunkSize, 2 * kChunkSize + 5}) {
    SCOPED_TRACE(size);
    const auto plaintext = pattern(size);
    auto file = encrypt_with_passphrase(plaintext, passphrase, kTestWorkFactor);
    ASSERT_TRUE(file) << file.error().message;
    const std::size_t chunks = size == 0 ? 1 : (size + kChunkSize - 1) / kChunkSize;
    auto header = read_header(*file);
    ASSERT_TRUE(header) << header.error().message;
    EXPECT_EQ(file->size(), header->payload_offset + 16 + size + 16 * chunks);
    auto decrypted = decrypt_with_passphrase(*file, passphrase);
    ASSERT_TRUE(decrypted) << decrypted.error().message;
    EXPECT_EQ(std::vector<std::uint8_t>(decrypted->bytes().begin(), decrypted->bytes().end()), plaintext);
  }
}

TEST(AgeFileTest, HeaderHasTheVersionLineOneScryptStanzaAndTheMacLine) {
  const auto passphrase = bytes_of("");  // an empty passphrase is allowed
  auto file = encrypt_with_passphrase(bytes_of("hello"), passphrase, 19 - 9);
  ASSERT_TRUE(file);
  auto header = read_header(*file);
  ASSERT_TRUE(header) << header.error().message;
  const std::string text = text_of(*file).substr(0, header->payload_offset);
  ASSERT_TRUE(text.starts_with("age-encryption.org/v1\n-> scrypt ")) << text;
  ASSERT_EQ(header->stanzas.size(), 1u);
  const Stanza& stanza = header->stanzas[0];
  EXPECT_EQ(stanza.type, "scrypt");
  ASSERT_EQ(stanza.arguments.size(), 2u);
  EXPECT_EQ(stanza.arguments[0].size(), 22u);  // 16 bytes, unpadded base64
  EXPECT_EQ(stanza.arguments[1], "10");
  EXPECT_EQ(stanza.body.size(), 32u);
  // Lines: version, stanza, 43-column body, "--- " + 43-column MAC.
  const std::size_t body_start = text.find('\n', text.find("-> ")) + 1;
  const std::size_t body_end = text.find('\n', body_start);
  EXPECT_EQ(body_end - body_start, 43u);
  EXPECT_EQ(text.substr(body_end + 1, 4), "--- ");
  EXPECT_EQ(text.size() - (body_end + 1), 4u + 43u + 1u);
  auto decrypted = decrypt_with_passphrase(*file, passphrase);
  ASSERT_TRUE(decrypted) << decrypted.error().message;
}

TEST(AgeFileTest, RefusesWrongPassphraseExcessiveWorkFactorAndDamage) {
  const auto passphrase = bytes_of("pass");
  auto file = encrypt_with_passphrase(pattern(2 * kChunkSize + 10), passphrase, kTestWorkFactor);
  ASSERT_TRUE(file);
  auto header = read_header(*file);
  ASSERT_TRUE(header);
  const std::size_t payload = header->payload_offset;

  auto wrong = decrypt_with_passphrase(*file, bytes_of("Pass"));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().code(), kWrongPassphraseCode);

  auto limited = decrypt_with_passphrase(*file, passphrase, kTestWorkFactor - 1);
  ASSERT_FALSE(limited);
  EXPECT_NE(limited.error().message.find("above the accepted maximum"), std::string::npos);

  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"not age", [](auto& f) { f[0] = 'b'; }, "not an age file"},
      {"salt changed", [](auto& f) { f[std::string_view("age-encryption.org/v1\n-> scrypt ").size()] ^= 1; },
       ""},
      {"mac changed", [&](auto& f) { f[payload - 3] = f[payload - 3] == 'A' ? 'B' : 'A'; }, "MAC"},
      {"header cut", [&](auto& f) { f.resize(payload - 10); }, "truncated"},
      {"nonce cut", [&](auto& f) { f.resize(payload + 8); }, "nonce"},
      {"no chunk", [&](auto& f) { f.resize(payload + 16); }, "no chunk"},
      {"last byte cut", [](auto& f) { f.pop_back(); }, "authentication"},
      {"byte appended", [](auto& f) { f.push_back(0); }, "authentication"},
      {"last chunk dropped", [&](auto& f) { f.resize(payload + 16 + 2 * (kChunkSize + 16)); }, "authentication"},
      {"payload bit flipped", [&](auto& f) { f[payload + 100] ^= 0x80; }, "chunk 1 of 3"},
      {"work factor with leading zero",
       [&](auto& f) {
         std::string text = text_of(f);
         const std::size_t at = text.find(" 8\n");
         f.insert(f.begin() + static_cast<std::ptrdiff_t>(at) + 1, '0');
       },
       "not a decimal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto damaged = *file;
    c.damage(damaged);
    auto result = decrypt_with_passphrase(damaged, passphrase);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find(c.expected), std::string::npos) << result.error().message;
  }
}

// Runs `age` with `arguments` on a pseudo-terminal, answering every passphrase prompt with
// `passphrase`. Returns the exit status, or -1 when the tool could not be run.
int run_age_with_passphrase(const std::vector<std::string>& arguments, const std::string& passphrase) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("age"));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp("age", argv.data());
    _exit(127);
  }
  std::string seen;
  std::size_t answered = 0;
  for (int rounds = 0; rounds < 600; ++rounds) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 100) > 0) {
      char buffer[512];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t prompts = 0;
    for (std::size_t at = seen.find("passphrase"); at != std::string::npos; at = seen.find("passphrase", at + 1)) {
      ++prompts;
    }
    while (answered < prompts) {
      const std::string line = passphrase + "\r";
      if (write(master, line.data(), line.size()) < 0) break;
      ++answered;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      close(master);
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  close(master);
  int status = 0;
  // The terminal closes when the tool exits; its status decides.
  pid_t done = 0;
  for (int rounds = 0; rounds < 600; ++rounds) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    usleep(100 * 1000);
  }
  if (done != pid) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) fprintf(stderr, "age said: %s\n", seen.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The age tool encrypts at its own work factor (18: 256 MiB), hence the serial name.
TEST(AgeFileTest, AgeToolReadsOurFilesAndWeReadItsRealWorkFactor) {
  if (std::system("command -v age >/dev/null 2>&1") != 0) GTEST_SKIP() << "the age tool is not installed";
  const TempDirectory dir;
  const std::string passphrase = "correct horse battery staple";
  const auto plaintext = pattern(kChunkSize + 123);

  auto ours = encrypt_with_passphrase(plaintext, bytes_of(passphrase), 10);
  ASSERT_TRUE(ours);
  testing::write_file_bytes(dir / "ours.age", *ours);
  ASSERT_EQ(run_age_with_passphrase({"-d", "-o", (dir / "ours.out").string(), (dir / "ours.age").string()}, passphrase), 0);
  EXPECT_EQ(testing::read_file_bytes(dir / "ours.out"), plaintext);

  testing::write_file_bytes(dir / "plain", plaintext);
  ASSERT_EQ(run_age_with_passphrase({"-p", "-o", (dir / "theirs.age").string(), (dir / "plain").string()}, passphrase), 0);
  const std::vector<std::uint8_t> theirs = testing::read_file_bytes(dir / "theirs.age");
  auto decrypted = decrypt_with_passphrase(theirs, bytes_of(passphrase));
  ASSERT_TRUE(decrypted) << decrypted.error().message;
  EXPECT_EQ(std::vector<std::uint8_t>(decrypted->bytes().begin(), decrypted->bytes().end()), plaintext);
}

}  // namespace
}  // namespace veltra::base::age
