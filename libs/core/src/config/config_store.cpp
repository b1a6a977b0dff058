// The configuration store's transactions: lock, read, operate, write through a temporary file, unlock.
#include "veltra/core/config/config_store.hpp"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "config/store_files.hpp"
#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/files/atomic_file.hpp"
#include "veltra/base/json/json_pretty.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/i18n/task_config.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::core {
namespace {

constexpr std::string_view kTarget = "veltra::core::config_store";
constexpr std::size_t kMaxKeyChars = 128;
constexpr std::int64_t kMaxProjectSpaceLimitGb = 9'000'000;

// One open transaction: the lock held, the store's path and its content as read.
struct StoreTransaction {
  base::LockFile lock;
  std::filesystem::path path;
  nlohmann::json map;
};

base::Result<void> create_parent(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return base::fail(detail::system_error_text(ec));
  return {};
}

// The store object's content from the file text; the error text of a damaged store.
base::Result<nlohmann::json> parse_store(std::string_view text) {
  auto value = base::parse_json_value(text);
  if (!value) return base::fail("Failed to deserialize store. " + value.error().text());
  if (!value->is_object()) return base::fail("Failed to deserialize store. invalid type: expected a JSON object");
  return std::move(*value);
}

// Steps 1 to 3 of every transaction: lock, resolve, reload.
base::Result<StoreTransaction> begin_transaction() {
  auto lock = lock_config_store();
  if (!lock) return std::unexpected(lock.error());
  auto path = config_store_path();
  if (!path) return std::unexpected(path.error());
  auto text = detail::read_file_text(*path);
  if (!text) return base::fail(detail::system_error_text(text.error()));
  auto map = parse_store(*text);
  if (!map) return std::unexpected(map.error());
  return StoreTransaction{std::move(*lock), std::move(*path), std::move(*map)};
}

// Writes the whole store while the caller holds the lock. Owner-only: the store carries the user's
// model-supplier API keys.
base::Result<void> save_store(const std::filesystem::path& path, const nlohmann::json& map) {
  if (auto made = create_parent(path); !made) return made;
  return base::write_file_atomically(path, base::write_pretty_json_value(map), 0600);
}

bool is_whole_number_in_limit(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    return n >= 1 && n <= static_cast<std::uint64_t>(kMaxProjectSpaceLimitGb);
  }
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    return n >= 1 && n <= kMaxProjectSpaceLimitGb;
  }
  return false;
}

nlohmann::json normalize_config_value(std::string_view key, nlohmann::json value) {
  if (key == kRecentFilesKey && value.is_array() && value.size() > kRecentFilesLimit) {
    value.erase(value.begin() + static_cast<std::ptrdiff_t>(kRecentFilesLimit), value.end());
  }
  return value;
}

// The task override of `key`: nullopt when there is none; an empty json pointer result encodes
// "override says absent" through the outer optional holding std::nullopt.
std::optional<std::optional<nlohmann::json>> config_override_value(std::string_view key) {
  if (key == kVideoDownloadCookiesKey) return std::nullopt;
  const nlohmann::json* value = base::task_config_value(key);
  if (value == nullptr) return std::nullopt;
  if (value->is_null()) return std::optional<nlohmann::json>{};
  return std::optional<nlohmann::json>{*value};
}

std::string posix_locale_to_tag(std::string_view value) {
  auto cut = value.find_first_of(".@");
  std::string tag(value.substr(0, cut));
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

// The analytics state for update (an empty object when absent or not an object).
nlohmann::json analytics_state_of(const nlohmann::json& map) {
  auto it = map.find(kAnalyticsStateKey);
  if (it == map.end() || !it->is_object()) return nlohmann::json::object();
  return *it;
}

}  // namespace

base::Result<std::filesystem::path> config_store_path() {
  auto dir = base::app_data_dir();
  if (!dir) return base::fail("Failed to resolve config store path for config.store.json: " + dir.error().message);
  return *dir / kConfigStoreFileName;
}

base::Result<base::LockFile> lock_config_store() {
  auto path = config_store_path();
  if (!path) return std::unexpected(path.error());
  auto lock_path = *path;
  lock_path.replace_extension("lock");
  if (auto made = create_parent(lock_path); !made) return std::unexpected(made.error());
  return base::LockFile::acquire(lock_path);
}

base::Result<void> validate_config_key(std::string_view key) {
  std::string_view trimmed = base::trim_white_space(key);
  if (trimmed.empty()) return base::fail("Config key cannot be empty");
  if (base::count_scalars(trimmed) > kMaxKeyChars) return base::fail("Config key too long (max 128 characters)");
  if (trimmed.front() == '.' || trimmed.back() == '.' || trimmed.find("..") != std::string_view::npos) {
    return base::fail("Config key contains an invalid dot path");
  }
  for (char c : trimmed) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-';
    if (!ok) return base::fail("Config key may only contain letters, numbers, dots, underscores, and dashes");
  }
  return {};
}

base::Result<std::optional<nlohmann::json>> get_config_value(std::string_view key) {
  if (auto valid = validate_config_key(key); !valid) return std::unexpected(valid.error());
  if (auto overridden = config_override_value(key)) return std::move(*overridden);
  auto tx = begin_transaction();
  if (!tx) return std::unexpected(tx.error());
  auto it = tx->map.find(key);
  if (it == tx->map.end()) return std::optional<nlohmann::json>{};
  return std::optional<nlohmann::json>{*it};
}

base::Result<void> set_config_value(std::string_view key, nlohmann::json value) {
  if (auto valid = validate_config_key(key); !valid) return valid;
  if (key == kProjectSpaceLimitKey && !is_whole_number_in_limit(value)) {
    return base::fail(base::translate("space.invalid_limit"));
  }
  auto tx = begin_transaction();
  if (!tx) return std::unexpected(tx.error());
  value = normalize_config_value(key, std::move(value));
  std::optional<nlohmann::json> language;
  if (key == kUiLanguageKey) language = value;
  std::string cookie_kind = "none";
  if (key == kVideoDownloadCookiesKey && value.is_object()) {
    if (auto kind = value.find("kind"); kind != value.end() && kind->is_string()) cookie_kind = kind->get<std::string>();
  }
  tx->map[std::string(key)] = std::move(value);
  if (auto saved = save_store(tx->path, tx->map); !saved) {
    return base::fail("Failed to persist config key " + std::string(key) + ": " + saved.error().message);
  }
  // The process language follows the key only once the new value is on disk.
  if (language) sync_backend_locale(language);
  if (key == kVideoDownloadCookiesKey) {
    VELTRA_LOG_DEBUG(kTarget, "Download Cookie setting saved: kind=" + cookie_kind);
  }
  return {};
}

base::Result<std::optional<nlohmann::json>> take_external_open_request() {
  auto tx = begin_transaction();
  if (!tx) return std::unexpected(tx.error());
  auto it = tx->map.find(kExternalOpenRequestKey);
  if (it == tx->map.end() || it->is_null()) return std::optional<nlohmann::json>{};
  nlohmann::json request = std::move(*it);
  tx->map.erase(it);
  if (auto saved = save_store(tx->path, tx->map); !saved) return std::unexpected(saved.error());
  return std::optional<nlohmann::json>{std::move(request)};
}

base::Result<std::filesystem::path> init_config_store() {
  auto lock = lock_config_store();
  if (!lock) return std::unexpected(lock.error());
  auto path = config_store_path();
  if (!path) return std::unexpected(path.error());
  nlohmann::json map = nlohmann::json::object();
  std::error_code ec;
  bool exists = std::filesystem::exists(*path, ec);
  if (!exists) {
    map[std::string(kNewInstallationKey)] = true;
    if (auto saved = save_store(*path, map); !saved) {
      return base::fail("Failed to initialize config store: " + saved.error().message);
    }
  } else if (auto text = detail::read_file_text(*path)) {
    // A damaged store is left as it is (and unused) here; the transactions report it.
    if (auto parsed = parse_store(*text)) map = std::move(*parsed);
  }
  std::optional<nlohmann::json> language;
  if (auto it = map.find(kUiLanguageKey); it != map.end()) language = *it;
  sync_backend_locale(language);
  return std::move(*path);
}

std::optional<std::string> system_ui_language() {
  // LANGUAGE is a colon-separated priority list; the others hold one locale name.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* raw = std::getenv(name);
    if (raw == nullptr || *raw == '\0') continue;
    std::string_view value(raw);
    if (std::string_view(name) == "LANGUAGE") value = value.substr(0, value.find(':'));
    if (value.empty() || value == "C" || value == "POSIX" || value.starts_with("C.")) continue;
    std::string tag = posix_locale_to_tag(value);
    if (!tag.empty()) return tag;
  }
  return std::nullopt;
}

void sync_backend_locale(const std::optional<nlohmann::json>& configured) {
  std::optional<std::string> configured_locale;
  if (configured && configured->is_string()) configured_locale = configured->get<std::string>();
  std::optional<std::string> system_locale = system_ui_language();
  std::optional<std::string_view> chosen;
  if (configured_locale) {
    chosen = *configured_locale;
  } else if (system_locale) {
    chosen = *system_locale;
  }
  std::string_view locale = base::normalize_locale(chosen);
  base::set_process_locale(locale);
  VELTRA_LOG_DEBUG(kTarget, "Backend locale synchronized",
                   {{"locale", std::string(locale)},
                    {"configured_locale", configured_locale.value_or("")},
                    {"system_locale", system_locale.value_or("")}});
}

base::Result<void> update_analytics_state(const std::function<void(nlohmann::json& state)>& update) {
  auto tx = begin_transaction();
  if (!tx) return std::unexpected(tx.error());
  auto it = tx->map.find(kAnalyticsStateKey);
  nlohmann::json state = it == tx->map.end() ? nlohmann::json::object() : *it;
  const nlohmann::json before = state;
  update(state);
  if (state == before) return {};
  tx->map[std::string(kAnalyticsStateKey)] = std::move(state);
  return save_store(tx->path, tx->map);
}

base::Result<bool> record_first_launch(bool is_new_installation) {
  auto tx = begin_transaction();
  if (!tx) return std::unexpected(tx.error());
  nlohmann::json state = analytics_state_of(tx->map);
  const nlohmann::json before = state;
  auto recorded = state.find("first_launch_recorded");
  bool already = recorded != state.end() && recorded->is_boolean() && recorded->get<bool>();
  bool answer = is_new_installation && !already;
  state["first_launch_recorded"] = true;
  auto stored = tx->map.find(kAnalyticsStateKey);
  if (state != before || stored == tx->map.end() || !stored->is_object()) {
    tx->map[std::string(kAnalyticsStateKey)] = std::move(state);
    if (auto saved = save_store(tx->path, tx->map); !saved) return std::unexpected(saved.error());
  }
  return answer;
}

base::Result<void> clear_pending_identify(std::string_view uuid) {
  auto tx = begin_transaction();
  if (!tx) return std::unexpected(tx.error());
  auto it = tx->map.find(kAnalyticsStateKey);
  if (it == tx->map.end() || !it->is_object()) return {};
  auto pending = it->find("pending_identify");
  if (pending == it->end() || !pending->is_object()) return {};
  auto id = pending->find("uuid");
  if (id == pending->end() || !id->is_string() || id->get_ref<const std::string&>() != uuid) return {};
  *pending = nullptr;
  return save_store(tx->path, tx->map);
}

}  // namespace veltra::core
