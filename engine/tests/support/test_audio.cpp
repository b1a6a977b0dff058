// Audio for tests and benchmarks (see test_audio.hpp).
#include "test_audio.hpp"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine_process.hpp"

namespace tessary::testing {
namespace {

// Reads the samples of a 16-bit PCM mono WAV file.
std::vector<float> read_wav_s16(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    throw std::runtime_error(path.string() + " is not a WAV file");
  }
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      const std::size_t count = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
      std::vector<float> samples(count);
      for (std::size_t i = 0; i < count; ++i) {
        std::int16_t value = 0;
        std::memcpy(&value, bytes.data() + at + 8 + 2 * i, 2);
        samples[i] = static_cast<float>(value) / 32768.0F;
      }
      return samples;
    }
    at += 8 + size + (size % 2);
  }
  throw std::runtime_error(path.string() + " has no data chunk");
}

}  // namespace

std::vector<float> synthesize_speech(const std::string& text, const std::filesystem::path& work_dir) {
  const auto spoken = work_dir / "espeak.wav";
  const auto resampled = work_dir / "espeak-16k.wav";
  if (run_program("espeak-ng", {"-w", spoken.string(), text}, "/dev/null", "/dev/null") != 0) {
    throw std::runtime_error("espeak-ng failed (is the espeak-ng package installed?)");
  }
  if (run_program("sox", {spoken.string(), "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer",
                          resampled.string(), "gain", "-n", "-3"},
                  "/dev/null", "/dev/null") != 0) {
    throw std::runtime_error("sox failed (is the sox package installed?)");
  }
  return read_wav_s16(resampled);
}

std::vector<float> silence(double seconds) {
  return std::vector<float>(static_cast<std::size_t>(seconds * sample_rate), 0.0F);
}

void append(std::vector<float>& audio, const std::vector<float>& part) {
  audio.insert(audio.end(), part.begin(), part.end());
}

void write_wav_f32(const std::filesystem::path& path, const std::vector<float>& samples) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); };
  auto u16 = [&](std::uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); };
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 4);
  out.write("RIFF", 4);
  u32(36 + data_bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(3);  // IEEE float
  u16(1);
  u32(sample_rate);
  u32(sample_rate * 4);
  u16(4);
  u16(32);
  out.write("data", 4);
  u32(data_bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), data_bytes);
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace tessary::testing
