/*
 * Derives PBKDF2-HMAC-SHA-256 bytes through Windows CNG, throwing a French message when the
 * derivation fails.
 */
#include "core/security/pbkdf2.h"

#include "core/security/cng.h"

namespace domelia::security {

Bytes pbkdf2_sha256(std::string_view secret, const Bytes& salt, unsigned iterations, std::size_t length) {
  static const char* const failure = "Dérivation PBKDF2 indisponible.";
  // A function-local static: the HMAC-SHA-256 provider is obtained on the first call, with
  // initialisation serialised by the language, and reused by every later call.
  static BCRYPT_ALG_HANDLE hmac = cng::provider(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG, failure);
  Bytes out(length);
  auto* password = reinterpret_cast<PUCHAR>(const_cast<char*>(secret.data()));
  auto* salt_bytes = const_cast<PUCHAR>(salt.data());
  if (!BCRYPT_SUCCESS(BCryptDeriveKeyPBKDF2(hmac, password, static_cast<ULONG>(secret.size()), salt_bytes,
                                            static_cast<ULONG>(salt.size()), iterations, out.data(),
                                            static_cast<ULONG>(length), 0))) {
    throw std::runtime_error(failure);
  }
  return out;
}

}  // namespace domelia::security
