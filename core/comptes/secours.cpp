#include "core/comptes/secours.h"

#include <algorithm>

#include "core/catalogue/regles.h"
#include "core/comptes/comptes.h"
#include "core/journal/journal.h"
#include "core/security/credential.h"
#include "core/security/random.h"
#include "core/store/settings.h"

namespace domelia::comptes {

using nlohmann::json;

namespace {

std::int64_t epoch_ms(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::int64_t integer_member(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

std::optional<json> read_recovery(store::Database& db) {
  auto value = store::read_value(db, store::KeyValueTable::meta, kCleSecours);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

// "1 minute", "4 minutes", "45 secondes": the wait left, rounded up.
std::string wait_text(std::int64_t ms) {
  const std::int64_t seconds = std::max<std::int64_t>(1, (ms + 999) / 1000);
  if (seconds < 60) return std::to_string(seconds) + (seconds == 1 ? " seconde" : " secondes");
  const std::int64_t minutes = (seconds + 59) / 60;
  return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

std::optional<json> owner_account(store::Database& db) {
  for (auto& account : read_accounts(db))
    if (text_member(account, "role") == "proprietaire") return std::move(account);
  return std::nullopt;
}

const char* const kWrongCode = "Code de secours incorrect.";

}  // namespace

std::string new_recovery_code() {
  // 256 is a multiple of 32: the low five bits of a random byte are uniform over the alphabet.
  const auto bytes = security::random_bytes(kSymbolesSecours);
  std::string code;
  for (std::size_t i = 0; i < kSymbolesSecours; ++i) {
    if (i > 0 && i % 4 == 0) code += '-';
    code += kAlphabetSecours[bytes[i] & 31u];
  }
  return code;
}

std::optional<std::string> canonical_recovery_code(std::string_view typed) {
  if (typed.size() > 64) return std::nullopt;
  std::string code;
  for (char c : typed) {
    if (c == ' ' || c == '-' || c == '\t') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (kAlphabetSecours.find(c) == std::string_view::npos) return std::nullopt;
    code += c;
  }
  if (code.size() != kSymbolesSecours) return std::nullopt;
  return code;
}

Result<DrawnRecovery> draw_recovery(const std::string& compte_id) {
  DrawnRecovery drawn{new_recovery_code(), json()};
  const std::string sel_hex = security::new_salt();
  auto hash = security::credential_hash(*canonical_recovery_code(drawn.code), sel_hex);
  if (!hash) return Result<DrawnRecovery>::from_failure(hash);
  drawn.record = json{{"compte_id", compte_id}, {"sel_hex", sel_hex}, {"hash_hex", hash.value},
                      {"echecs", 0}, {"paliers", 0}, {"bloque_jusqu_a_ms", 0}};
  return Result<DrawnRecovery>::success(std::move(drawn));
}

bool has_recovery(store::Database& db, const std::string& compte_id) {
  auto record = read_recovery(db);
  return record && text_member(*record, "compte_id") == compte_id && !text_member(*record, "hash_hex").empty();
}

void store_recovery(store::Database& db, const json& record) {
  store::write_value(db, store::KeyValueTable::meta, kCleSecours, record);
}

Result<json> recover_owner(store::Store& store, Sessions& sessions, const std::string& typed,
                           const std::string& new_pin) {
  if (!security::is_pin(new_pin)) return Result<json>::failure(std::string(regles::verrouillage::pin_a_creer));
  auto code = canonical_recovery_code(typed);
  if (!code)
    return Result<json>::failure("Le code de secours comporte 20 lettres et chiffres, comme sur votre fiche de secours.");

  // The attempt is counted before the hash is computed, so attempts made side by side are braked too;
  // a right code then clears the count.
  struct Attempt {
    std::optional<json> owner;
    std::optional<json> record;
    std::int64_t wait_ms = 0;
  };
  const std::int64_t now_ms = epoch_ms(store.now());
  Attempt attempt = store.write([&](store::Database& db) {
    Attempt a;
    a.owner = owner_account(db);
    if (!a.owner || !has_recovery(db, text_member(*a.owner, "id"))) return a;
    json record = *read_recovery(db);
    const std::int64_t blocked_until = integer_member(record, "bloque_jusqu_a_ms");
    if (now_ms < blocked_until) {
      a.wait_ms = blocked_until - now_ms;
      return a;
    }
    const std::int64_t failures = integer_member(record, "echecs") + 1;
    record["echecs"] = failures;
    if (failures % kEssaisParSerie == 0) {
      const std::int64_t steps = integer_member(record, "paliers") + 1;
      record["paliers"] = steps;
      record["bloque_jusqu_a_ms"] = now_ms + (kPremiereAttenteMs << std::min<std::int64_t>(steps - 1, 20));
    }
    store_recovery(db, record);
    a.record = std::move(record);
    return a;
  });
  if (attempt.wait_ms > 0)
    return Result<json>::failure("Trop de codes de secours incorrects. Réessayez dans " + wait_text(attempt.wait_ms) + ".");
  if (!attempt.owner || !attempt.record)
    return Result<json>::failure(
        "Aucun code de secours n'est enregistré sur cet appareil. Déverrouillez avec votre code PIN pour en recevoir un.");
  if (!is_active(*attempt.owner)) return Result<json>::failure(std::string(regles::verrouillage::compte_revoque));

  auto candidate = security::credential_hash(*code, text_member(*attempt.record, "sel_hex"));
  const std::string stored_hash = text_member(*attempt.record, "hash_hex");
  if (!candidate || !security::same_credential_hash(candidate.value, stored_hash)) return Result<json>::failure(kWrongCode);

  const std::string compte_id = text_member(*attempt.owner, "id");
  const std::string identifiant = text_member(*attempt.owner, "identifiant");
  auto pin_hash = security::credential_hash(new_pin, text_member(*attempt.owner, "sel_hex"));
  if (!pin_hash) return Result<json>::from_failure(pin_hash);
  auto next = draw_recovery(compte_id);
  if (!next) return Result<json>::from_failure(next);

  std::optional<json> replaced = store.write([&](store::Database& db) -> std::optional<json> {
    // The code must still be the one just checked: a second recovery that won the race made it dead.
    auto record = read_recovery(db);
    auto account = read_account(db, compte_id);
    if (!record || text_member(*record, "hash_hex") != stored_hash || !account) return std::nullopt;
    (*account)["pin_hash_hex"] = pin_hash.value;
    write_account(db, *account);
    store_recovery(db, next.value.record);
    journal::append(db, store.now(), identifiant, "REINITIALISATION_PIN", identifiant, "code_de_secours");
    return account;
  });
  if (!replaced) return Result<json>::failure(kWrongCode);
  return Result<json>::success(json{{"session", sessions.open(compte_id)},
                                    {"compte", public_view(*replaced)},
                                    {"code_secours", next.value.code}});
}

}  // namespace domelia::comptes
