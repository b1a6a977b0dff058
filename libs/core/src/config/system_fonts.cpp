// Font family listing through fontconfig.
#include "veltra/core/config/system_fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::core {
namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

base::Result<std::vector<std::string>> enumerate_system_fonts() {
  std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(), &FcConfigDestroy);
  if (!config) return base::fail(base::translate("rust.fonts.error.enumerate_failed"));
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                      &FcObjectSetDestroy);
  if (!pattern || !objects) return base::fail(base::translate("rust.fonts.error.enumerate_failed"));
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(config.get(), pattern.get(), objects.get()), &FcFontSetDestroy);
  if (!fonts) return base::fail(base::translate("rust.fonts.error.enumerate_failed"));
  std::vector<std::string> names;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    // Index 0 is the font's primary family name; further indexes hold alternative or localised names.
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || family == nullptr) continue;
    std::string_view name = base::trim_white_space(reinterpret_cast<const char*>(family));
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

std::vector<std::string> sort_font_families(std::vector<std::string> names) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (std::string& name : names) {
    std::string key = base::to_lower_full(name);
    keyed.emplace_back(std::move(key), std::move(name));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> result;
  for (auto& [key, name] : keyed) {
    if (!result.empty() && equal_ignoring_ascii_case(result.back(), name)) continue;
    result.push_back(std::move(name));
  }
  return result;
}

base::Result<std::vector<std::string>> get_system_fonts() {
  auto names = enumerate_system_fonts();
  if (!names) return names;
  return sort_font_families(std::move(*names));
}

}  // namespace veltra::core
