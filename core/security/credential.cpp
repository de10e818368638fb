/*
 * Derives and checks account credentials: a fresh random salt, the stored hash as PBKDF2 of the
 * secret over the decoded salt, a comparison of two hashes that reads every byte, and the
 * six-digit PIN rule.
 */
#include "core/security/credential.h"

#include "core/security/hex.h"
#include "core/security/pbkdf2.h"
#include "core/security/random.h"
#include "core/security/token.h"

namespace domelia::security {

std::string new_salt() { return random_hex(kSaltBytes); }

Result<std::string> credential_hash(std::string_view secret, std::string_view sel_hex, unsigned iterations) {
  auto salt = from_hex(sel_hex);
  // An empty salt is refused too, because `from_hex("")` succeeds with no bytes and would
  // otherwise be hashed with no salt.
  if (!salt || salt->empty()) return Result<std::string>::failure("Sel du compte illisible.");
  return Result<std::string>::success(to_hex(pbkdf2_sha256(secret, *salt, iterations, 32)));
}

bool same_credential_hash(std::string_view given, std::string_view stored) {
  if (given.empty() || stored.empty()) return false;
  return constant_time_equal(given, stored);
}

bool is_pin(std::string_view text) {
  if (text.size() != static_cast<std::size_t>(regles::pin::chiffres)) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace domelia::security
