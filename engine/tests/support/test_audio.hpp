// Audio for tests and benchmarks: real speech from espeak-ng, resampled by sox to 16 kHz mono, and
// WAV files in the float format that whisper.cpp's own programs read without conversion.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessary::testing {

constexpr int sample_rate = 16000;

// Speaks `text` with espeak-ng and returns it as 16 kHz mono samples (working files in `work_dir`).
std::vector<float> synthesize_speech(const std::string& text, const std::filesystem::path& work_dir);

// `seconds` of digital silence.
std::vector<float> silence(double seconds);

// Appends `part` to `audio`.
void append(std::vector<float>& audio, const std::vector<float>& part);

// Writes 16 kHz mono samples as a 32-bit float WAV file.
void write_wav_f32(const std::filesystem::path& path, const std::vector<float>& samples);

}  // namespace tessary::testing
