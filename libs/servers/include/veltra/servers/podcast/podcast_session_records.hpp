// The podcast platform's stored login: `storage/xiaoyuzhou/session.json` under the application's local
// data directory holds a `Store`: a revision text and the login `Session` when there is one.
//
// Invariants: the file is read only up to 65536 bytes; a missing file is an empty store (empty
// revision, no session); any other failure gives the podcast client's storage error. The store is
// written as one compact object {"revision":...,"session":...} (session null when none), the session
// with all six keys, absent values as null. The podcast `Session` is not the YouTube session.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "veltra/base/json/record.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::servers {

// Tokens and ids of the signed-in podcast account.
struct PodcastSession {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::string device_id;
  std::string login_id;
  std::optional<std::string> name;
  std::optional<std::string> account_id;
  bool operator==(const PodcastSession&) const = default;
};
constexpr auto describe_type(std::type_identity<PodcastSession>) {
  using namespace veltra::base;
  using S = PodcastSession;
  return record<S>("Session")
      .fields(required_field("access_token", &S::access_token), optional_field("refresh_token", &S::refresh_token),
              required_field("device_id", &S::device_id), required_field("login_id", &S::login_id),
              defaulted_field("name", &S::name), defaulted_field("account_id", &S::account_id));
}

struct PodcastStore {
  std::string revision;
  std::optional<PodcastSession> session;
  bool operator==(const PodcastStore&) const = default;
};
constexpr auto describe_type(std::type_identity<PodcastStore>) {
  using namespace veltra::base;
  return record<PodcastStore>("Store")
      .fields(required_field("revision", &PodcastStore::revision), optional_field("session", &PodcastStore::session));
}

// Largest podcast store file that is read.
inline constexpr std::size_t kPodcastStoreMaxBytes = 65536;

// Reads the podcast store file at `path`. A missing file gives an empty store; a file that cannot be
// opened or read, one larger than 65536 bytes, or content that does not read as `Store` fails with the
// localised `rust.xiaoyuzhou.storage` (the reader's own text is dropped).
base::Result<PodcastStore> read_podcast_store(const std::filesystem::path& path);

}  // namespace veltra::servers

// Built once, in src/podcast/podcast_session_records.cpp.
VELTRA_EXTERN_RECORD(veltra::servers::PodcastSession)
VELTRA_EXTERN_RECORD(veltra::servers::PodcastStore)
