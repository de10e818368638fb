#include "host/wifi/session_token.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "core/security/token.h"

namespace domelia::wifi {

std::string new_session_token() { return security::new_token(); }

std::string token_digest(std::string_view token) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(token.data(), token.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("Empreinte SHA-256 indisponible.");
  }
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(digits[digest[i] >> 4]);
    out.push_back(digits[digest[i] & 0x0F]);
  }
  return out;
}

}  // namespace domelia::wifi
