/*
 * Derives PBKDF2-HMAC-SHA-256 bytes through OpenSSL.
 */
#include "core/security/pbkdf2.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace domelia::security {

Bytes pbkdf2_sha256(std::string_view secret, const Bytes& salt, unsigned iterations, std::size_t length) {
  Bytes out(length);
  // Sizes and the count are narrowed to int for this interface; any return other than 1 is a
  // failure and throws.
  if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(), static_cast<int>(salt.size()),
                        static_cast<int>(iterations), EVP_sha256(), static_cast<int>(length), out.data()) != 1) {
    throw std::runtime_error("Dérivation PBKDF2 indisponible.");
  }
  return out;
}

}  // namespace domelia::security
