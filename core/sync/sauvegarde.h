#pragma once
// The Encrypted backup: the five module tables and the Structure profile, as compact JSON encrypted with
// AES-256-GCM under a key drawn from the passphrase by PBKDF2-HMAC-SHA-256. The passphrase only ever
// goes into the key derivation: it is neither stored, nor logged, nor sent back.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result/result.h"
#include "core/security/hex.h"
#include "core/store/store.h"
#include "core/catalogue/regles.h"

namespace domelia::sync {

inline constexpr unsigned kBackupIterations = regles::pbkdf2::iterations;
inline constexpr std::size_t kBackupSaltBytes = 16;
inline constexpr std::size_t kMinimumPassphrase = 6;

extern const char* const kShortPassphrase;
extern const char* const kBackupRefused;

// A file to hand to the File saver.
struct SavedText {
  std::string nom_fichier;
  std::string contenu;
};

// The Backup content as it stands now (members in order).
nlohmann::ordered_json backup_content(store::Store& store);

Result<SavedText> export_backup(store::Store& store, const std::string& phrase);

// The key an export draws from the passphrase, with the salt and count it was drawn with. The daily
// backup draws it once and keeps it, so it seals files without the passphrase; each file still names
// its salt and count, and opens with the passphrase like any other.
struct BackupKey {
  security::Bytes cle;
  security::Bytes sel;
  unsigned iterations = kBackupIterations;
};

// A fresh salt, and the key drawn from it: kShortPassphrase below the passphrase rule.
Result<BackupKey> derive_backup_key(const std::string& phrase);

// The export's file, sealed under a key already drawn (its name as the export gives it).
SavedText seal_backup(store::Store& store, const BackupKey& key);

// The Backup content inside an Encrypted backup's text; kBackupRefused for every failure.
Result<nlohmann::json> decrypt_backup(const std::string& file_text, const std::string& phrase);

struct RestoreCounts {
  std::size_t tables = 0;
  std::size_t lignes = 0;
  nlohmann::json structure;  // null when the content held none
};

// Decrypts and parses everything first, then replaces the module tables in one transaction. Any
// failure writes nothing and gives kBackupRefused.
Result<RestoreCounts> restore_backup(store::Store& store, const std::string& file_text, const std::string& phrase,
                                     const std::string& user);

// Characters as the user typed them (code points), for the passphrase rule.
std::size_t character_count(const std::string& utf8);

}  // namespace domelia::sync
