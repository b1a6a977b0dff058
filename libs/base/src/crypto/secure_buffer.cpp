// Guarded byte buffers over libsodium's sodium_malloc/sodium_free.
#include "veltra/base/crypto/secure_buffer.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include <fmt/core.h>
#include <sodium.h>

namespace veltra::base {

Result<void> ensure_sodium_ready() {
  // sodium_init is thread-safe and idempotent: 0 on first success, 1 when already done.
  static const int status = sodium_init();
  if (status < 0) return fail("libsodium could not be initialised (no usable random source)");
  return {};
}

SecureBuffer::~SecureBuffer() {
  if (data_ != nullptr) sodium_free(data_);
}

SecureBuffer::SecureBuffer(SecureBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecureBuffer& SecureBuffer::operator=(SecureBuffer&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) sodium_free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

Result<SecureBuffer> SecureBuffer::allocate(std::size_t size) {
  if (auto ready = ensure_sodium_ready(); !ready) return std::unexpected(ready.error());
  // sodium_malloc(0) is allowed but what it returns is not portable; an empty buffer keeps one byte
  // so that data() is always a valid pointer.
  const std::size_t allocated = std::max<std::size_t>(size, 1);
  void* memory = sodium_malloc(allocated);
  if (memory == nullptr) {
    return fail(fmt::format("guarded memory of {} bytes could not be allocated", size));
  }
  SecureBuffer buffer;
  buffer.data_ = static_cast<std::uint8_t*>(memory);
  buffer.size_ = size;
  sodium_memzero(buffer.data_, allocated);
  return buffer;
}

Result<SecureBuffer> SecureBuffer::copy_of(std::span<const std::uint8_t> bytes) {
  auto buffer = allocate(bytes.size());
  if (buffer && !bytes.empty()) std::memcpy(buffer->data(), bytes.data(), bytes.size());
  return buffer;
}

void SecureBuffer::shrink(std::size_t size) {
  if (size >= size_) return;
  sodium_memzero(data_ + size, size_ - size);
  size_ = size;
}

}  // namespace veltra::base
