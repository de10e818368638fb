/*
 * Fills a vector with bytes from RAND_bytes; a request for zero bytes returns empty without
 * calling it.
 */
#include "core/security/random.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace domelia::security {

Bytes random_bytes(std::size_t n) {
  Bytes bytes(n);
  if (n > 0 && RAND_bytes(bytes.data(), static_cast<int>(n)) != 1) {
    throw std::runtime_error("Source aléatoire indisponible.");
  }
  return bytes;
}

}  // namespace domelia::security
