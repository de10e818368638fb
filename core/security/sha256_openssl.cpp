#include "core/security/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "core/security/hex.h"

namespace domelia::security {

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("Empreinte SHA-256 indisponible.");
  }
  return to_hex(digest, length);
}

}  // namespace domelia::security
