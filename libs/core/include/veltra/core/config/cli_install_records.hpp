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
  return record<R>("CliInstallationStatus")
      .fields(required_field("supported", &R::supported),
              required_field("installed", &R::installed),
              required_field("installPath", &R::install_path),
              required_field("pathConfigured", &R::path_configured));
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
  return record<R>("BundledSkillPackage")
      .fields(required_field("fileName", &R::file_name),
              required_field("bytes", &R::bytes));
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
  return record<R>("BundledBrowserExtensionPackage")
      .fields(required_field("fileName", &R::file_name),
              required_field("bytes", &R::bytes));
}

}  // namespace veltra::core

// Built once, in src/config/cli_install_records.cpp.
VELTRA_EXTERN_RECORD(veltra::core::CliInstallationStatus)
VELTRA_EXTERN_RECORD(veltra::core::BundledSkillPackage)
VELTRA_EXTERN_RECORD(veltra::core::BundledBrowserExtensionPackage)
