#include "core/security/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "core/security/hex.h"

namespace domelia::security {

std::string sha256_hex(std::string_view bytes) {
  // Fetched once: handed EVP_sha256(), OpenSSL 3 looks the implementation up again at every call, which
  // costs more than hashing a session id or a journal entry. Kept for the life of the process.
  static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, fetched ? fetched : EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("Empreinte SHA-256 indisponible.");
  }
  return to_hex(digest, length);
}

}  // namespace domelia::security
