// The recovery commands over veltra/core/config/recovery.hpp.
#include "commands/recovery_commands.hpp"

namespace veltra::desktop::commands {

core::RecoveryResult<void> save_emergency_data(const std::string& filename, const nlohmann::json& data) {
  return core::save_emergency_data(filename, data);
}

core::RecoveryResult<nlohmann::json> load_emergency_data(const std::string& filename) {
  return core::load_emergency_data(filename);
}

core::RecoveryResult<std::uint32_t> cleanup_old_recovery_files() { return core::cleanup_old_recovery_files(); }

}  // namespace veltra::desktop::commands
