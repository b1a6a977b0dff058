// Readers of request arguments, shared by every operation of the engine.
//
// Required keys are read with the JSON reader's checked accessors, so a missing key or a value of the
// wrong type fails with the reader's own message ("[json.exception.out_of_range.403] key 'op' not
// found", "[json.exception.type_error.302] type must be string, but is number"). Optional keys are read
// "with default": an absent key gives the default, a present one must have a fitting type. Numbers
// accept booleans as 0 or 1; integers cut a floating-point value towards zero (saturating at the int64
// range); flags accept booleans and numbers (non-zero is true).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessary {

using Json = nlohmann::json;

// The request's audio payload, when it carried one.
using Payload = std::optional<std::vector<float>>;

// Returns the string under `key`; the reader's error when it is missing or not a string.
std::string required_string(const Json& request, const char* key);

// Returns the string under `key`, or `fallback` when the key is absent.
std::string string_or(const Json& request, const char* key, const std::string& fallback);

// Returns the integer under `key`, or `fallback` when the key is absent.
std::int64_t integer_or(const Json& request, const char* key, std::int64_t fallback);

// Returns the number under `key`; the reader's error when it is missing or not a number.
double required_number(const Json& request, const char* key);

// Returns the number under `key`, or `fallback` when the key is absent.
double number_or(const Json& request, const char* key, double fallback);

// Returns the flag under `key`; the reader's error when it is missing or neither boolean nor number.
bool required_flag(const Json& request, const char* key);

// Returns the flag under `key`, or `fallback` when the key is absent.
bool flag_or(const Json& request, const char* key, bool fallback);

// Returns the path under `key` when it names an existing regular file (symbolic links followed).
// Fails with "file_not_found:<key>" when it does not (or holds a NUL character); a file-system query
// that fails for another reason than absence throws the file-system error.
std::filesystem::path require_model_file(const Json& request, const char* key);

// Returns the request's audio: the payload when there is one, else the numbers of the array `pcm`.
// Fails with "invalid_pcm" unless there are 1 to 2,147,483,647 samples, all finite.
std::vector<float> request_pcm(const Json& request, Payload& payload);

// Fails with "invalid_pcm" when a sample is not finite.
void require_finite_pcm(std::span<const float> samples);

}  // namespace tessary
