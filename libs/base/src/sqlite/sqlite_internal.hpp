// Process-wide SQLite set-up shared by the connection layer and the vector extension.
#pragma once

namespace veltra::base {

// Configures SQLite once per process (its error log goes to the foundation's log) and initialises
// it. Must run before the first connection is opened or an extension is registered.
void ensure_sqlite_initialized();

}  // namespace veltra::base
