#pragma once
#include <cstddef>
#include <string_view>

#include "core/security/hex.h"

namespace domelia::security {

// PBKDF2 with HMAC-SHA-256 (RFC 8018): `length` bytes from the secret's bytes, the salt and the count.
Bytes pbkdf2_sha256(std::string_view secret, const Bytes& salt, unsigned iterations, std::size_t length);

}  // namespace domelia::security
