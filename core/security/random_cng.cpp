/*
 * Fills a vector with bytes from CNG's system-preferred generator.
 */
#include "core/security/random.h"

#include "core/security/cng.h"

namespace domelia::security {

Bytes random_bytes(std::size_t n) {
  Bytes bytes(n);
  // For zero bytes the call is skipped and an empty vector is returned.
  if (n > 0 && !BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(n),
                                               BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    throw std::runtime_error("Source aléatoire indisponible.");
  }
  return bytes;
}

}  // namespace domelia::security
