/*
 * Hashes bytes with SHA-256 through CNG into a 32-byte buffer and returns 64 lower-case
 * hexadecimal digits.
 */
#include "core/security/sha256.h"

#include "core/security/cng.h"
#include "core/security/hex.h"

namespace domelia::security {

std::string sha256_hex(std::string_view bytes) {
  static const char* const failure = "Empreinte SHA-256 indisponible.";
  // Obtained on the first call and shared by all calls; flags of 0 give a plain hash, not HMAC.
  static BCRYPT_ALG_HANDLE algorithm = cng::provider(BCRYPT_SHA256_ALGORITHM, 0, failure);
  unsigned char digest[32];
  // BCryptHash takes a non-const input pointer but only reads it.
  auto* input = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
  if (!BCRYPT_SUCCESS(BCryptHash(algorithm, nullptr, 0, input, static_cast<ULONG>(bytes.size()), digest, sizeof digest))) {
    throw std::runtime_error(failure);
  }
  return to_hex(digest, sizeof digest);
}

}  // namespace domelia::security
