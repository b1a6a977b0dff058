// Environment map assembly: the embedded file, the process environment, the built-in base URL.
#include "veltra/env/environment/env.hpp"

#include <cstdlib>

#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/embedded/veltra_env.hpp"

extern char** environ;

namespace veltra::env {
namespace {

bool is_env_name(std::string_view name) {
  if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.')) return false;
  }
  return true;
}

}  // namespace

bool is_public_env_name(std::string_view name) { return name.starts_with(kPublicPrefix); }

std::string_view built_in_api_base_url() { return VELTRA_PUBLIC_API_BASE_URL; }

std::string_view embedded_env_text() { return embedded::libs_env_production_env; }

base::Result<EnvMap> parse_env_text(std::string_view text) {
  EnvMap map;
  std::size_t line_number = 0;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (base::trim_white_space(line).empty() || line.front() == '#') continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos) {
      return base::fail("Failed to parse env entry: line " + std::to_string(line_number) + " has no '='");
    }
    std::string_view name = base::trim_white_space(line.substr(0, eq));
    if (!is_env_name(name)) {
      return base::fail("Failed to parse env entry: invalid name '" + std::string(name) + "' on line " +
                        std::to_string(line_number));
    }
    map.insert_or_assign(std::string(name), std::string(line.substr(eq + 1)));
  }
  return map;
}

base::Result<EnvMap> load_env_map() {
  auto parsed = parse_env_text(embedded_env_text());
  if (!parsed) return parsed;
  EnvMap map = std::move(*parsed);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    auto eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view name = text.substr(0, eq);
    std::string_view value = text.substr(eq + 1);
    // Names or values that are not valid UTF-8 cannot be handed on as text; they are skipped.
    if (!base::is_valid_utf8(name) || !base::is_valid_utf8(value)) continue;
    if (auto it = map.find(std::string(name)); it != map.end()) {
      it->second = std::string(value);
    } else if (is_public_env_name(name)) {
      map.emplace(std::string(name), std::string(value));
    }
  }
  map.insert_or_assign("PUBLIC_API_BASE_URL", std::string(built_in_api_base_url()));
  return map;
}

base::Result<void> validate_env_key(std::string_view key) {
  std::string_view trimmed = base::trim_white_space(key);
  if (trimmed.empty()) return base::fail("Environment variable key cannot be empty");
  for (char c : trimmed) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
      return base::fail("Environment variable keys may only contain uppercase letters, numbers, and underscores");
    }
  }
  if (trimmed.front() >= '0' && trimmed.front() <= '9') {
    return base::fail("Environment variable keys cannot start with a number");
  }
  return {};
}

base::Result<std::optional<std::string>> get_env_value(std::string_view key) {
  if (auto valid = validate_env_key(key); !valid) return std::unexpected(valid.error());
  auto map = load_env_map();
  if (!map) return std::unexpected(map.error());
  auto it = map->find(std::string(key));
  if (it == map->end()) return std::optional<std::string>{};
  return std::optional<std::string>{it->second};
}

base::Result<std::optional<std::string>> get_public_env_value(std::string_view key) {
  if (auto valid = validate_env_key(key); !valid) return std::unexpected(valid.error());
  if (!is_public_env_name(key)) return base::fail("Frontend env keys must start with PUBLIC_");
  auto snapshot = app_env_snapshot();
  if (!snapshot) return std::unexpected(snapshot.error());
  auto it = snapshot->values.find(std::string(key));
  if (it == snapshot->values.end()) return std::optional<std::string>{};
  return std::optional<std::string>{it->second};
}

base::Result<AppEnvSnapshot> app_env_snapshot() {
  auto map = load_env_map();
  if (!map) return std::unexpected(map.error());
  AppEnvSnapshot snapshot{std::string(kEnvProfile), {}};
  for (auto& [name, value] : *map) {
    if (is_public_env_name(name)) snapshot.values.emplace(name, std::move(value));
  }
  return snapshot;
}

base::Result<AppEnvSnapshot> get_public_env() { return app_env_snapshot(); }

std::string get_app_version() { return std::string(base::kAppVersion); }

base::CrashReportSettings crash_report_settings_from_env() {
  base::CrashReportSettings settings;
  settings.read_dsn = []() -> base::Result<std::optional<std::string>> {
    auto value = get_env_value("SENTRY_DSN");
    if (!value) return std::unexpected(value.error());
    if (*value && (*value)->empty()) return std::optional<std::string>{};
    return std::move(*value);
  };
  return settings;
}

std::optional<std::string> engine_path_override() {
  const char* value = std::getenv("MIRAVO_TESSARY_ENGINE");
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace veltra::env

VELTRA_INSTANTIATE_RECORD(veltra::env::AppEnvSnapshot)
