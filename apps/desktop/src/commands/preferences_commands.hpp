// The preferences commands: the stored preferences (or the defaults) and their replacement, through
// veltra/core/config/preferences.hpp, errors unchanged.
#pragma once

#include "veltra/base/errors/result.hpp"
#include "veltra/core/config/preferences.hpp"

namespace veltra::desktop::commands {

// The stored preferences or the defaults; errors of veltra/core/config/preferences.hpp.
base::Result<core::AppPreferences> load_preferences();
// Replaces the stored preferences; errors of veltra/core/config/preferences.hpp.
base::Result<void> save_preferences(const core::AppPreferences& preferences);

}  // namespace veltra::desktop::commands
