// Ties the engine's life to its parent process: a detached thread waits on a process descriptor of the
// parent (pidfd_open and poll) and ends the whole engine with status 0 the moment the parent ends,
// whatever the request loop is doing. It ends the process without clean-up, since the main thread
// may be inside a library call.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessary {

// Parses a `--parent-pid` value: optional leading white space and sign, then decimal digits to the
// end; a minus sign negates modulo 2^32. None when the text is not such a number, exceeds 32 bits, or
// the value is below 2.
std::optional<std::uint32_t> parse_parent_pid(std::string_view text);

// Opens the parent `pid` and starts the watchdog thread. False when the process cannot be opened (it
// does not exist or may not be watched); a thread that cannot start aborts the process.
bool start_parent_watchdog(std::uint32_t pid);

}  // namespace tessary
