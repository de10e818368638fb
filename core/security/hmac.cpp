/*
 * Computes HMAC-SHA-256 on top of the hexadecimal SHA-256 function, turning its digest back into
 * raw bytes wherever the construction needs bytes.
 */
#include "core/security/hmac.h"

#include "core/security/sha256.h"

namespace domelia::security {

namespace {
constexpr std::size_t kBlock = 64;

std::string sha256_bytes(std::string_view data) {
  const auto digest = from_hex(sha256_hex(data));
  return std::string(digest->begin(), digest->end());
}
}  // namespace

std::string hmac_sha256_hex(const Bytes& key, std::string_view message) {
  std::string k(key.begin(), key.end());
  // A key longer than the 64-byte block becomes its 32-byte digest, then every key is zero-padded
  // to 64 bytes.
  if (k.size() > kBlock) k = sha256_bytes(k);
  k.resize(kBlock, '\0');
  std::string inner(kBlock, '\0'), outer(kBlock, '\0');
  for (std::size_t i = 0; i < kBlock; ++i) {
    inner[i] = static_cast<char>(k[i] ^ 0x36);
    outer[i] = static_cast<char>(k[i] ^ 0x5c);
  }
  inner.append(message);
  outer.append(sha256_bytes(inner));
  return sha256_hex(outer);
}

}  // namespace domelia::security
