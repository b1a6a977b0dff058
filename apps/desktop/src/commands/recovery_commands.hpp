// The recovery commands: emergency data saved to and loaded from recovery files, and the removal of
// old ones, through veltra/core/config/recovery.hpp, failing with the typed `RecoveryError` record.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "veltra/core/config/recovery.hpp"

namespace veltra::desktop::commands {

core::RecoveryResult<void> save_emergency_data(const std::string& filename, const nlohmann::json& data);
core::RecoveryResult<nlohmann::json> load_emergency_data(const std::string& filename);
core::RecoveryResult<std::uint32_t> cleanup_old_recovery_files();

}  // namespace veltra::desktop::commands
