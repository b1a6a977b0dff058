// The preferences commands over veltra/core/config/preferences.hpp.
#include "commands/preferences_commands.hpp"

namespace veltra::desktop::commands {

base::Result<core::AppPreferences> load_preferences() { return core::load_preferences(); }

base::Result<void> save_preferences(const core::AppPreferences& preferences) {
  return core::save_preferences(preferences);
}

}  // namespace veltra::desktop::commands
