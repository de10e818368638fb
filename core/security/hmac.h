#pragma once
// HMAC-SHA-256 (RFC 2104) over the one SHA-256 of this folder, so both backends share it. Phones prove
// they hold a credential hash by signing a one-time challenge with it.
#include <string>
#include <string_view>

#include "core/security/hex.h"

namespace domelia::security {

// HMAC-SHA-256 of `message` under `key`, 64 lower-case hexadecimal digits.
std::string hmac_sha256_hex(const Bytes& key, std::string_view message);

}  // namespace domelia::security
