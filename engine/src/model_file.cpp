// Recognition of model files by their first bytes (see model_file.hpp).
#include "model_file.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

#include <gguf.h>

namespace tessary {
namespace {

constexpr std::uint32_t ggml_file_magic = 0x67676d6cU;  // "lmgg" on disk, little-endian

std::string gguf_architecture(const std::filesystem::path& path) {
  gguf_init_params params{};
  params.no_alloc = true;
  params.ctx = nullptr;
  gguf_context* context = gguf_init_from_file(path.c_str(), params);
  if (context == nullptr) {
    return {};
  }
  std::string architecture;
  const std::int64_t key = gguf_find_key(context, "general.architecture");
  if (key >= 0 && gguf_get_kv_type(context, key) == GGUF_TYPE_STRING) {
    architecture = gguf_get_val_str(context, key);
  }
  gguf_free(context);
  return architecture;
}

}  // namespace

ModelFileInfo inspect_model_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<char, 4> magic{};
  if (!file.read(magic.data(), magic.size())) {
    return {};
  }
  if (std::memcmp(magic.data(), "GGUF", 4) == 0) {
    return {ModelFormat::gguf, gguf_architecture(path)};
  }
  std::uint32_t magic_value = 0;
  std::memcpy(&magic_value, magic.data(), sizeof magic_value);
  if (magic_value != ggml_file_magic) {
    return {};
  }
  // A voice-activity file continues with the length of its model type and the type's text; a
  // recogniser file continues with its vocabulary size (tens of thousands).
  std::int32_t length = 0;
  if (file.read(reinterpret_cast<char*>(&length), sizeof length) && length > 0 && length < 64) {
    std::string model_type(static_cast<std::size_t>(length), '\0');
    if (file.read(model_type.data(), length) && model_type.starts_with("silero")) {
      return {ModelFormat::ggml_silero_vad, model_type};
    }
  }
  return {ModelFormat::ggml_whisper, "whisper"};
}

}  // namespace tessary
