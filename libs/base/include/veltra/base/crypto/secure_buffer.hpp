// Byte buffers for key material and decrypted data, kept in libsodium's guarded memory.
//
// Invariants: the bytes live in a `sodium_malloc` allocation (guard pages on both sides, locked out of
// swap where the system allows it, no core-dump inclusion) and are wiped by `sodium_free` when the
// buffer is destroyed or moved from. A buffer never copies itself; it is moved or explicitly copied
// with `SecureBuffer::copy_of`.
// Workload: a handful of small buffers per operation (keys, one decrypted snapshot).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "veltra/base/errors/result.hpp"

namespace veltra::base {

// Initialises libsodium once per process (thread-safe). Fails only when libsodium cannot start, for
// example when the system's random source is unavailable.
Result<void> ensure_sodium_ready();

class SecureBuffer {
 public:
  SecureBuffer() = default;
  ~SecureBuffer();
  SecureBuffer(SecureBuffer&& other) noexcept;
  SecureBuffer& operator=(SecureBuffer&& other) noexcept;
  SecureBuffer(const SecureBuffer&) = delete;
  SecureBuffer& operator=(const SecureBuffer&) = delete;

  // A zero-filled guarded buffer of `size` bytes. Fails when libsodium cannot start or the
  // allocation is refused.
  static Result<SecureBuffer> allocate(std::size_t size);
  // A guarded copy of `bytes`.
  static Result<SecureBuffer> copy_of(std::span<const std::uint8_t> bytes);

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<std::uint8_t> bytes() { return {data_, size_}; }
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

  // Shrinks the visible size to `size` (at most the current size); the bytes past it are wiped.
  void shrink(std::size_t size);

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace veltra::base
