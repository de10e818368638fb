/*
 * Builds, seals and opens the Encrypted backup. backup_content gathers the structure profile and
 * every catalogue module's rows in one store read. seal_backup dumps that JSON, encrypts it with
 * AES-256-GCM under a key from derive_backup_key, and wraps the salt, IV and ciphertext as integer
 * arrays in a small JSON envelope. decrypt_backup checks every envelope member before it derives
 * the key, then reverses the sealing. restore_backup hands the decrypted content to the
 * module-table replacement. Every decryption or parsing failure gives the same kBackupRefused, so
 * a wrong passphrase looks the same as a damaged file.
 */
#include "core/sync/sauvegarde.h"
#include "core/identite/identite.h"

#include "core/catalogue/catalogue.h"
#include "core/fiches/restauration.h"
#include "core/json/bornes.h"
#include "core/security/aes_gcm.h"
#include "core/security/pbkdf2.h"
#include "core/security/random.h"
#include "core/store/instant.h"
#include "core/store/module_rows.h"
#include "core/store/settings.h"

namespace domelia::sync {

using nlohmann::json;
using nlohmann::ordered_json;

const char* const kShortPassphrase = "La phrase secrète doit contenir au moins 6 caractères.";
const char* const kBackupRefused = "Phrase secrète incorrecte ou fichier de sauvegarde invalide.";

namespace {

// A file from outside may name any count: above this one a restore would hold the core for minutes.
constexpr std::int64_t kMaxIterations = 10'000'000;

// Salt, IV and ciphertext go into the envelope as JSON arrays of numbers from 0 to 255, which is
// the form bytes_of reads back.
ordered_json byte_array(const security::Bytes& bytes) {
  ordered_json out = ordered_json::array();
  for (auto b : bytes) out.push_back(b);
  return out;
}

// Gives nullopt when the member is missing or is not an array. It also fails when the length is
// not `exact` (0 means any length), when the array is shorter than `minimum`, or when any element
// is not an integer in 0–255. The salt and IV pass a fixed length. The ciphertext passes only a
// minimum, the GCM tag size, so data too short to hold a tag is refused before any key is derived.
std::optional<security::Bytes> bytes_of(const json& file, const char* member, std::size_t exact, std::size_t minimum) {
  auto it = file.find(member);
  if (it == file.end() || !it->is_array()) return std::nullopt;
  if (exact && it->size() != exact) return std::nullopt;
  if (it->size() < minimum) return std::nullopt;
  security::Bytes out;
  out.reserve(it->size());
  for (const auto& v : *it) {
    if (!v.is_number_integer()) return std::nullopt;
    const auto n = v.get<std::int64_t>();
    if (n < 0 || n > 255) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

// The derived key is kAesKeyBytes long, which is the length aes256gcm_encrypt and
// aes256gcm_decrypt take as the key here.
security::Bytes key_of(const std::string& phrase, const security::Bytes& salt, unsigned iterations) {
  return security::pbkdf2_sha256(phrase, salt, iterations, security::kAesKeyBytes);
}

}  // namespace

// Counts UTF-8 code points by skipping continuation bytes of the form 10xxxxxx. For example, six
// two-byte accented letters take 12 bytes but count as 6, so they meet the minimum of 6. The input
// is not checked for valid UTF-8.
std::size_t character_count(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Runs inside one store read, so the structure and all module rows come from the same state. A
// missing or non-object structure becomes an empty object. Each module's rows go under its table
// name, in catalogue order, after the application id and the export instant.
ordered_json backup_content(store::Store& store) {
  return store.read([&](store::Database& db) {
    ordered_json content;
    content["application"] = identite::application().identifiant_paquet;
    content["exporte_le"] = store::format_instant(store.now());
    auto structure = store::read_value(db, store::KeyValueTable::parametres, "structure");
    content["structure"] = structure && structure->is_object() ? ordered_json(*structure) : ordered_json::object();
    for (const auto& module : catalogue::modules()) {
      ordered_json rows = ordered_json::array();
      for (auto& row : store::select_rows(db, module, store::Selection::toutes)) rows.push_back(ordered_json(std::move(row)));
      content[module.table] = std::move(rows);
    }
    return content;
  });
}

// The length rule is checked before any costly derivation. Each call draws a fresh random salt, so
// the same passphrase gives a different key every time.
Result<BackupKey> derive_backup_key(const std::string& phrase) {
  if (character_count(phrase) < kMinimumPassphrase) return Result<BackupKey>::failure(kShortPassphrase);
  BackupKey key;
  key.sel = security::random_bytes(kBackupSaltBytes);
  key.iterations = kBackupIterations;
  key.cle = key_of(phrase, key.sel, key.iterations);
  return Result<BackupKey>::success(std::move(key));
}

SavedText seal_backup(store::Store& store, const BackupKey& key) {
  const std::string plain = backup_content(store).dump();
  // Each file gets its own random IV. This matters because the daily backup seals many files under
  // one kept key, and a GCM key must not reuse an IV.
  const auto iv = security::random_bytes(security::kGcmIvBytes);
  const auto sealed = security::aes256gcm_encrypt(key.cle, iv, security::Bytes(plain.begin(), plain.end()));
  ordered_json file;
  file["version"] = 1;
  file["algorithme"] = "AES-256-GCM";
  file["kdf"] = "PBKDF2-SHA-256";
  file["iterations"] = key.iterations;
  file["sel"] = byte_array(key.sel);
  file["iv"] = byte_array(iv);
  file["donnees"] = byte_array(sealed);
  // The file name carries the store clock in milliseconds. The envelope is pretty-printed with a
  // two-space indent, while the encrypted content inside is compact.
  return {"dml-sauvegarde-" + std::to_string(store::to_millis(store.now())) + ".tavrim.json", file.dump(2)};
}

Result<SavedText> export_backup(store::Store& store, const std::string& phrase) {
  auto key = derive_backup_key(phrase);
  if (!key) return Result<SavedText>::from_failure(key);
  return Result<SavedText>::success(seal_backup(store, key.value));
}

Result<json> decrypt_backup(const std::string& file_text, const std::string& phrase) {
  // Every check below returns this same refusal, whatever went wrong.
  const auto refused = Result<json>::failure(kBackupRefused);
  const json file = json_bounds::parse(file_text);
  if (!file.is_object()) return refused;
  auto salt = bytes_of(file, "sel", kBackupSaltBytes, 0);
  auto iv = bytes_of(file, "iv", security::kGcmIvBytes, 0);
  auto sealed = bytes_of(file, "donnees", 0, security::kGcmTagBytes);
  if (!salt || !iv || !sealed) return refused;
  // A missing, null or zero count falls back to kBackupIterations. A negative count, or one above
  // kMaxIterations such as 10'000'001, is refused before any derivation starts.
  std::int64_t iterations = kBackupIterations;
  if (auto it = file.find("iterations"); it != file.end() && !it->is_null()) {
    if (!it->is_number_integer()) return refused;
    iterations = it->get<std::int64_t>();
    if (iterations == 0) iterations = kBackupIterations;
    if (iterations < 0 || iterations > kMaxIterations) return refused;
  }
  // The cast to unsigned is in range after the checks above. With a wrong passphrase the derived
  // key differs, GCM authentication fails, and `plain` comes back empty.
  auto plain = security::aes256gcm_decrypt(key_of(phrase, *salt, static_cast<unsigned>(iterations)), *iv, *sealed);
  if (!plain) return refused;
  // The decrypted bytes are parsed as JSON text; only an object is accepted as Backup content.
  json content = json_bounds::parse(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
  if (!content.is_object()) return refused;
  return Result<json>::success(std::move(content));
}

Result<RestoreCounts> restore_backup(store::Store& store, const std::string& file_text, const std::string& phrase,
                                     const std::string& user) {
  // The rule is checked here as well, so a short passphrase gets its own message instead of the
  // generic refusal from decrypt_backup.
  if (character_count(phrase) < kMinimumPassphrase) return Result<RestoreCounts>::failure(kShortPassphrase);
  auto content = decrypt_backup(file_text, phrase);
  if (!content) return Result<RestoreCounts>::from_failure(content);
  try {
    auto replaced = fiches::replace_module_tables(store, content.value, user);
    // The structure becomes JSON null when the replaced content held none.
    return Result<RestoreCounts>::success({replaced.tables, replaced.lignes, replaced.structure.value_or(json())});
  } catch (const store::StoreError&) {
    // The transaction rolled back: the store is as it was.
    return Result<RestoreCounts>::failure(kBackupRefused);
  }
}

}  // namespace domelia::sync
