// Model files made at test time: tiny random-weight whisper models in whisper.cpp's ggml format, and
// GGUF files that carry only a `general.architecture`, for routing tests.
//
// The whisper vocabulary is synthetic: the printable ASCII characters, then made-up lower-case words,
// every third one with a leading space; the special tokens are added by whisper.cpp itself. The weights are
// drawn from a fixed seed, so the same shape and seed give the same file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>
#include <string>

namespace tessary::testing {

struct WhisperModelShape {
  int n_vocab = 51865;      // 51865 and above: multilingual
  int audio_state = 64;
  int audio_heads = 2;
  int audio_layers = 1;
  int text_state = 64;
  int text_heads = 2;
  int text_layers = 1;
  std::string word_prefix;  // put before every made-up word (bytes of the test's choosing)
  // With a count above 0, the decoder is built to say that many made-up tokens and then end, whatever
  // the audio (its weights stay random, its positional embedding carries the script).
  int scripted_tokens = 0;
};

// A whisper model of the size of whisper.cpp's "base" (6 layers of 512, 8 heads).
WhisperModelShape base_whisper_shape();

// Writes a random-weight whisper model of `shape` to `path`. Returns the texts of the tokens a scripted
// decoder says, in order (none for an unscripted model).
std::vector<std::string> write_whisper_test_model(const std::filesystem::path& path, const WhisperModelShape& shape,
                              std::uint32_t seed);

// Writes a GGUF file with `general.architecture` = `architecture` and no tensors.
void write_gguf_test_model(const std::filesystem::path& path, const std::string& architecture);

}  // namespace tessary::testing
