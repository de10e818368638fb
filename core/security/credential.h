#pragma once
// The credential hash of PINs and passwords: PBKDF2-HMAC-SHA-256 over the secret's UTF-8 bytes with the
// account's 16-byte salt, 600 000 iterations, 32 bytes written as 64 lower-case hexadecimal digits. The
// interface of a phone computes the same thing with Web Crypto; the Wi-Fi host only compares.
#include <string>
#include <string_view>

#include "core/result/result.h"
#include "core/catalogue/regles.h"

namespace domelia::security {

inline constexpr unsigned kCredentialIterations = regles::pbkdf2::iterations;
inline constexpr std::size_t kSaltBytes = 16;

// 16 random bytes as 32 lower-case hexadecimal digits.
std::string new_salt();

// Fails (with a French sentence) only when the salt is not hexadecimal text.
Result<std::string> credential_hash(std::string_view secret, std::string_view sel_hex,
                                    unsigned iterations = kCredentialIterations);

// A given hash against a stored one: unequal when either is empty; otherwise every byte is compared,
// whatever the position of the first difference.
bool same_credential_hash(std::string_view given, std::string_view stored);

// A PIN is exactly six ASCII digits.
bool is_pin(std::string_view text);

}  // namespace domelia::security
