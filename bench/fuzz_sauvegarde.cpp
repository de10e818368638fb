// libFuzzer target: backups. Anyone who knows the passphrase (or wrote the file) controls what the
// decryption gives, so the fuzzed bytes are sealed here with a known passphrase and restored: the whole
// reading after decryption is under test. Inputs that start with '{' also go to the outer reader as they
// are (the file's own members: salt, iv, iterations, sealed bytes). Built and run by bench/fuzz_fichiers.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/fuzz_fichiers.h"
#include "core/json/bornes.h"
#include "core/security/aes_gcm.h"
#include "core/security/pbkdf2.h"
#include "core/sync/sauvegarde.h"

namespace {
constexpr const char* kPhrase = "phrase secrète";

std::string sealed(const std::string& content) {
  using domelia::security::Bytes;
  const Bytes salt(16, 7), iv(domelia::security::kGcmIvBytes, 9);
  static const Bytes key = domelia::security::pbkdf2_sha256(kPhrase, salt, 1, domelia::security::kAesKeyBytes);
  const auto bytes = domelia::security::aes256gcm_encrypt(key, iv, Bytes(content.begin(), content.end()));
  auto list = [](const Bytes& b) { return nlohmann::json(std::vector<int>(b.begin(), b.end())); };
  return nlohmann::json{{"version", 1}, {"iterations", 1}, {"sel", list(salt)}, {"iv", list(iv)}, {"donnees", list(bytes)}}
      .dump();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto restored = domelia::sync::restore_backup(fuzz::household(), sealed(text), kPhrase, "fuzz");
  if (!restored.ok && restored.error.empty()) __builtin_trap();
  if (!text.empty() && text[0] == '{') {
    // The outer reader too, when the file asks for a cheap derivation (the product's 600 000 rounds
    // would make each input last a fifth of a second).
    const auto file = domelia::json_bounds::parse(text);
    const auto rounds = file.is_object() ? file.find("iterations") : file.end();
    if (rounds != file.end() && rounds->is_number_integer() && rounds->get<std::int64_t>() >= 1 &&
        rounds->get<std::int64_t>() <= 1000)
      (void)domelia::sync::decrypt_backup(text, kPhrase);
  }
  return 0;
}
