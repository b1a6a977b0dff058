#include "veltra/base/crypto/siphash.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace veltra::base {

namespace {

struct MacDeleter {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
  void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

// The SipHash MAC is part of OpenSSL's default provider; failing to run it means a broken installation,
// and a wrong file name would be worse than stopping.
[[noreturn]] void siphash_unavailable() { std::abort(); }

}  // namespace

std::uint64_t siphash13_zero_key(std::string_view bytes) {
  static const std::unique_ptr<EVP_MAC, MacDeleter> mac{EVP_MAC_fetch(nullptr, "SIPHASH", nullptr)};
  if (!mac) siphash_unavailable();
  std::unique_ptr<EVP_MAC_CTX, MacDeleter> context{EVP_MAC_CTX_new(mac.get())};
  if (!context) siphash_unavailable();

  std::array<unsigned char, 16> key{};
  unsigned int size = 8;
  unsigned int compression_rounds = 1;
  unsigned int finalisation_rounds = 3;
  const std::array<OSSL_PARAM, 4> params = {
      OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_SIZE, &size),
      OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &compression_rounds),
      OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &finalisation_rounds),
      OSSL_PARAM_construct_end(),
  };
  std::array<unsigned char, 8> digest{};
  std::size_t written = 0;
  if (EVP_MAC_init(context.get(), key.data(), key.size(), params.data()) != 1 ||
      EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1 ||
      EVP_MAC_final(context.get(), digest.data(), &written, digest.size()) != 1 || written != digest.size()) {
    siphash_unavailable();
  }
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < digest.size(); ++i) value |= static_cast<std::uint64_t>(digest[i]) << (8 * i);
  return value;
}

}  // namespace veltra::base
