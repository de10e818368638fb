#pragma once
// Bytes from the system's cryptographic random source. A source that fails throws: there is no safe
// fallback for salts, tokens or keys.
#include <cstddef>
#include <string>

#include "core/security/hex.h"

namespace domelia::security {

Bytes random_bytes(std::size_t n);

// Lower-case hexadecimal text of `n` random bytes.
inline std::string random_hex(std::size_t n) { return to_hex(random_bytes(n)); }

}  // namespace domelia::security
