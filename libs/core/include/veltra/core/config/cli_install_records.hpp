// The command-line launcher's installation state and the packages that the application carries for
// the agent skill and the browser extension (file name and bytes).
//
// Invariants: package bytes travel as arrays of 8-bit unsigned integers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

// Whether the launcher can be installed here, whether it is, where, and whether its directory is on the path.
struct CliInstallationStatus {
  bool supported = false;
  bool installed = false;
  std::string install_path;
  bool path_configured = false;
  bool operator==(const CliInstallationStatus&) const = default;
};
constexpr auto describe_type(std::type_identity<CliInstallationStatus>) {
  using namespace veltra::base;
  using R = CliInstallationStatus;
  return base::record<R>("CliInstallationStatus")
      .fields(base::required_field("supported", &R::supported),
              base::required_field("installed", &R::installed),
              base::required_field("installPath", &R::install_path),
              base::required_field("pathConfigured", &R::path_configured));
}

// The agent-skill archive that the application carries.
struct BundledSkillPackage {
  std::string file_name;
  std::vector<std::uint8_t> bytes;
  bool operator==(const BundledSkillPackage&) const = default;
};
constexpr auto describe_type(std::type_identity<BundledSkillPackage>) {
  using namespace veltra::base;
  using R = BundledSkillPackage;
  return base::record<R>("BundledSkillPackage")
      .fields(base::required_field("fileName", &R::file_name),
              base::required_field("bytes", &R::bytes));
}

// The browser-extension package that the application carries.
struct BundledBrowserExtensionPackage {
  std::string file_name;
  std::vector<std::uint8_t> bytes;
  bool operator==(const BundledBrowserExtensionPackage&) const = default;
};
constexpr auto describe_type(std::type_identity<BundledBrowserExtensionPackage>) {
  using namespace veltra::base;
  using R = BundledBrowserExtensionPackage;
  return base::record<R>("BundledBrowserExtensionPackage")
      .fields(base::required_field("fileName", &R::file_name),
              base::required_field("bytes", &R::bytes));
}

}  // namespace veltra::core
