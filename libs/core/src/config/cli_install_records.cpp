// The JSON descriptors of the types declared in cli_install_records.hpp, built once for the whole program.
#include "veltra/core/config/cli_install_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::core::CliInstallationStatus)
VELTRA_INSTANTIATE_RECORD(veltra::core::BundledSkillPackage)
VELTRA_INSTANTIATE_RECORD(veltra::core::BundledBrowserExtensionPackage)
