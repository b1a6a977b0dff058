// Whole-file reads for the small stores. Internal to veltra::core.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace veltra::core::detail {

// The whole content of `path`, or the system's error (std::errc::no_such_file_or_directory when the
// file is missing). `max_bytes`, when not zero, stops the read one byte past that size so that an
// over-long file is recognised without reading all of it.
std::expected<std::string, std::error_code> read_file_text(const std::filesystem::path& path,
                                                           std::size_t max_bytes = 0);

// True when the metadata of `path` (links followed) can be read.
bool metadata_readable(const std::filesystem::path& path);

// The system's text for `ec` ("No such file or directory").
std::string system_error_text(const std::error_code& ec);

}  // namespace veltra::core::detail
