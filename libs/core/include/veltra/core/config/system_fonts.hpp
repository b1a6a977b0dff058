// The family names of the fonts installed on the computer, for the front end's font pickers.
//
// The list comes from fontconfig (every font it knows, system-wide and the user's), one primary family
// name per font, trimmed; the command's list is sorted by full Unicode lower case and free of names
// that differ only in ASCII case. Nothing is cached.
#pragma once

#include <string>
#include <vector>

#include "veltra/base/errors/result.hpp"

namespace veltra::core {

// Family names in fontconfig's order, possibly repeated. Error: the translated
// "rust.fonts.error.enumerate_failed" text when the font configuration cannot be read.
base::Result<std::vector<std::string>> enumerate_system_fonts();

// Sorts `names` by their full Unicode lower-case forms (stable, byte order) and drops each name equal
// to the one before it when ASCII letters are compared without case.
std::vector<std::string> sort_font_families(std::vector<std::string> names);

// Returns the family names of the fonts installed on the current system.
base::Result<std::vector<std::string>> get_system_fonts();

}  // namespace veltra::core
