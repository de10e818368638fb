#include "core/security/token.h"

#include <openssl/crypto.h>

#include "core/security/random.h"

namespace domelia::security {

std::string new_token() { return random_hex(32); }

bool constant_time_equal(std::string_view a, std::string_view b) {
  // The length is not secret (always 64 for tokens and hashes); the contents are.
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace domelia::security
