// Random identifiers: version 4 UUIDs in their canonical text form.
//
// Identifiers come from libuuid's random generator (the kernel's random source), so they are
// unpredictable and unique in practice across processes and machines. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace veltra::base {

// A new random (version 4, RFC 4122 variant) UUID as 36 lower-case characters in the 8-4-4-4-12
// hyphenated form, e.g. "3f2b8c1e-9a4d-4e6f-b2a1-0c5d7e8f9a1b".
std::string uuid_v4();

// True when `text` is a UUID in the canonical 8-4-4-4-12 hyphenated form (hex digits in either case,
// any version); false for anything else, braces, surrounding blanks and the 32-digit form included.
bool is_uuid(std::string_view text);

}  // namespace veltra::base
