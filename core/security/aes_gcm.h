#pragma once
// AES-256-GCM with a 12-byte IV, a 16-byte tag appended to the ciphertext and no additional data: the
// Encrypted backup's cipher. One header, one implementation per platform library.
#include <optional>

#include "core/security/hex.h"

namespace domelia::security {

inline constexpr std::size_t kAesKeyBytes = 32;
inline constexpr std::size_t kGcmIvBytes = 12;
inline constexpr std::size_t kGcmTagBytes = 16;

// Ciphertext followed by the tag. Throws std::runtime_error when the key or IV has the wrong size.
Bytes aes256gcm_encrypt(const Bytes& key, const Bytes& iv, const Bytes& plaintext);

// The plaintext, or nothing when the tag does not match (wrong key, altered or truncated data).
std::optional<Bytes> aes256gcm_decrypt(const Bytes& key, const Bytes& iv, const Bytes& sealed);

}  // namespace domelia::security
