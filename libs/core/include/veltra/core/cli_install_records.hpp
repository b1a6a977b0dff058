// Records of the command-line launcher and of the packages the application carries (agent skill,
// browser extension): installation status and the embedded archives as file name and bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::core {

// Whether the command-line launcher can be installed on this system, whether it is installed, where, and whether its directory is on the user's path.
struct CliInstallationStatus {
  bool supported = false;
  bool installed = false;
  std::string install_path;
  bool path_configured = false;
};
constexpr auto describe_type(std::type_identity<CliInstallationStatus>) {
  return record<CliInstallationStatus>("CliInstallationStatus")
      .fields(required_field("supported", &CliInstallationStatus::supported),
              required_field("installed", &CliInstallationStatus::installed),
              required_field("installPath", &CliInstallationStatus::install_path),
              required_field("pathConfigured", &CliInstallationStatus::path_configured));
}

// The agent-skill archive that the application carries: its file name and bytes.
struct BundledSkillPackage {
  std::string file_name;
  std::vector<std::uint8_t> bytes;
};
constexpr auto describe_type(std::type_identity<BundledSkillPackage>) {
  return record<BundledSkillPackage>("BundledSkillPackage")
      .fields(required_field("fileName", &BundledSkillPackage::file_name),
              required_field("bytes", &BundledSkillPackage::bytes));
}

// The browser-extension package that the application carries: its file name and bytes.
struct BundledBrowserExtensionPackage {
  std::string file_name;
  std::vector<std::uint8_t> bytes;
};
constexpr auto describe_type(std::type_identity<BundledBrowserExtensionPackage>) {
  return record<BundledBrowserExtensionPackage>("BundledBrowserExtensionPackage")
      .fields(required_field("fileName", &BundledBrowserExtensionPackage::file_name),
              required_field("bytes", &BundledBrowserExtensionPackage::bytes));
}

}  // namespace veltra::core
