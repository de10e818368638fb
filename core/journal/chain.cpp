#include "core/journal/chain.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace domelia::journal {

nlohmann::json Entry::to_json() const {
  return {{"id", id},         {"horodatage", horodatage},         {"utilisateur", utilisateur},
          {"action", action}, {"cible", cible},                   {"details", details},
          {"hash_precedent", hash_precedent}, {"hash_courant", hash_courant}};
}

const std::string& genesis_hash() {
  static const std::string zeros(64, '0');
  return zeros;
}

std::string chain_text(const Entry& e) {
  return e.hash_precedent + "|" + e.horodatage + "|" + e.utilisateur + "|" + e.action + "|" + e.cible + "|" + e.details;
}

std::string sha256_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("sha256 unavailable");
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 0x0f];
  }
  return out;
}

}  // namespace domelia::journal
