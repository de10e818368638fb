/*
 * Creates the owner account, unlocks accounts by identifiant and PIN, and changes a PIN. Each
 * entry point trims the typed identifiant and checks argument shape before any store access. It
 * then reads accounts, verifies the PIN against the salted hash, and only then writes under the
 * store's write lock. Each write re-checks the condition it relies on, so two concurrent callers
 * cannot both succeed. Sessions are opened only after the write commits. An owner's recovery code
 * is created at creation, or at a later unlock when none is stored.
 */
#include "core/comptes/acces.h"

#include "core/comptes/comptes.h"
#include "core/comptes/secours.h"
#include "core/journal/journal.h"
#include "core/security/credential.h"
#include "core/store/instant.h"
#include "core/store/settings.h"
#include "core/catalogue/regles.h"

namespace domelia::comptes {

using nlohmann::json;

namespace {

// Opens a session for the account's id and pairs the token with the account's public view, which
// is what create_owner and unlock return.
json opened(Sessions& sessions, const json& account) {
  return json{{"session", sessions.open(text_member(account, "id"))}, {"compte", public_view(account)}};
}

// Returns an empty string when the key is missing or not a string, so the callers' empty checks
// treat both the same.
std::string text_of(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Removes leading and trailing blanks, for example "  Maman " gives "Maman". A text made only of
// blanks gives "".
std::string trimmed(const std::string& text) {
  const char* blanks = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

Result<json> create_owner(store::Store& store, Sessions& sessions, const std::string& identifiant_typed,
                          const std::string& pin, const json& structure) {
  const std::string identifiant = trimmed(identifiant_typed);
  // The checks run in order: blank identifiant, PIN format, structure type, then the existence of
  // an account, and the first failure is returned.
  if (identifiant.empty()) return Result<json>::failure(std::string(regles::verrouillage::identifiant_proprietaire_obligatoire));
  if (!security::is_pin(pin)) return Result<json>::failure(std::string(regles::verrouillage::pin_a_creer));
  if (!structure.is_object()) return Result<json>::failure("Le profil de la structure doit être un objet.");
  const std::string refused = "Un compte Propriétaire existe déjà sur cet appareil.";
  // Checked before the derivation too, so a second assistant does not cost a hash for nothing.
  if (store.read([](store::Database& db) { return any_account(db); })) return Result<json>::failure(refused);

  // A new salt is drawn for each account, and the PIN hash is made with it.
  const std::string sel_hex = security::new_salt();
  auto pin_hash = security::credential_hash(pin, sel_hex);
  if (!pin_hash) return Result<json>::from_failure(pin_hash);
  // The signatory name fills nom_complet; when it is missing or blank, the identifiant is used
  // instead.
  const std::string signataire = trimmed(text_of(structure, "signataireNom"));
  nlohmann::ordered_json record = {{"id", store::new_uuid()},
                                   {"identifiant", identifiant},
                                   {"nom_affiche", identifiant},
                                   {"nom_complet", signataire.empty() ? identifiant : signataire},
                                   {"role", "proprietaire"},
                                   {"sel_hex", sel_hex},
                                   {"pin_hash_hex", pin_hash.value},
                                   {"actif", true},
                                   {"cree_le", store::format_instant(store.now())}};
  // The ordered record is serialized and parsed back into the plain json type that the account
  // helpers take.
  const json account = json::parse(record.dump());
  // The recovery code is drawn before the write, so its failure leaves the store untouched.
  auto recovery = draw_recovery(text_member(account, "id"));
  if (!recovery) return Result<json>::from_failure(recovery);

  // The account, recovery record, profile and journal line are written in one write, so a failure
  // in any of them, including the journal append, keeps none of them.
  const bool created = store.write([&](store::Database& db) {
    // Again under the write lock: two assistants finishing together make one owner.
    if (any_account(db)) return false;
    write_account(db, account);
    store_recovery(db, recovery.value.record);
    store::write_value(db, store::KeyValueTable::parametres, "structure", structure);
    journal::append(db, store.now(), identifiant, "INITIALISATION", "appareil_maitre", text_of(structure, "nomOrganisme"));
    return true;
  });
  // Another creation won the race under the lock; the same refusal as the early check is returned.
  if (!created) return Result<json>::failure(refused);
  json answer = opened(sessions, account);
  // The plain recovery code is only in this answer; the store keeps only its record.
  answer["code_secours"] = recovery.value.code;
  return Result<json>::success(std::move(answer));
}

Result<json> unlock(store::Store& store, Sessions& sessions, const std::string& identifiant_typed,
                    const std::string& pin) {
  const std::string identifiant = trimmed(identifiant_typed);
  if (identifiant.empty()) return Result<json>::failure(std::string(regles::verrouillage::identifiant_a_saisir));
  // The PIN format is checked before any lookup, so a malformed PIN never reveals whether the
  // identifiant exists.
  if (!security::is_pin(pin)) return Result<json>::failure(std::string(regles::verrouillage::pin_a_saisir));
  auto accounts = store.read([](store::Database& db) { return read_accounts(db); });
  // The match is made on the trimmed identifiant; per the tests, it ignores letter case.
  auto account = find_by_identifiant(accounts, identifiant);
  if (!account) return Result<json>::failure(std::string(regles::verrouillage::identifiant_introuvable));
  if (!is_active(*account)) return Result<json>::failure(std::string(regles::verrouillage::compte_revoque));
  const std::string wrong(regles::verrouillage::pin_incorrect);
  // A stored salt that cannot be read can match no PIN.
  auto candidate = security::credential_hash(pin, text_member(*account, "sel_hex"));
  // A failed derivation and a mismatch both return the same wrong-PIN message.
  if (!candidate || !security::same_credential_hash(candidate.value, text_member(*account, "pin_hash_hex")))
    return Result<json>::failure(wrong);
  json answer = opened(sessions, *account);
  // An owner of a store made before recovery codes existed (or whose code a restore left behind) gets
  // one now, shown once.
  const std::string compte_id = text_member(*account, "id");
  // Only owners get a recovery code, and only when none is stored for their id.
  if (text_member(*account, "role") == "proprietaire" &&
      !store.read([&](store::Database& db) { return has_recovery(db, compte_id); })) {
    auto recovery = draw_recovery(compte_id);
    if (!recovery) return Result<json>::from_failure(recovery);
    const bool stored = store.write([&](store::Database& db) {
      // Two windows unlocking together: the first code stored is the one shown.
      if (has_recovery(db, compte_id)) return false;
      store_recovery(db, recovery.value.record);
      return true;
    });
    // When another unlock stored a code first, this answer carries none, so only one code is ever
    // shown.
    if (stored) answer["code_secours"] = recovery.value.code;
  }
  return Result<json>::success(std::move(answer));
}

Result<json> change_pin(store::Store& store, const std::string& identifiant_typed, const std::string& current_pin,
                        const std::string& new_pin) {
  const std::string identifiant = trimmed(identifiant_typed);
  if (identifiant.empty()) return Result<json>::failure(std::string(regles::verrouillage::identifiant_a_saisir));
  if (!security::is_pin(current_pin)) return Result<json>::failure(std::string(regles::verrouillage::pin_a_saisir));
  if (!security::is_pin(new_pin)) return Result<json>::failure(std::string(regles::verrouillage::pin_a_creer));
  // A new PIN equal to the current one is refused before any hashing.
  if (new_pin == current_pin) return Result<json>::failure("Le nouveau code PIN doit être différent de l'actuel.");
  auto accounts = store.read([](store::Database& db) { return read_accounts(db); });
  auto account = find_by_identifiant(accounts, identifiant);
  if (!account) return Result<json>::failure(std::string(regles::verrouillage::identifiant_introuvable));
  if (!is_active(*account)) return Result<json>::failure(std::string(regles::verrouillage::compte_revoque));
  const std::string wrong(regles::verrouillage::pin_incorrect);
  const std::string sel_hex = text_member(*account, "sel_hex");
  const std::string stored_hash = text_member(*account, "pin_hash_hex");
  auto candidate = security::credential_hash(current_pin, sel_hex);
  // The current PIN must match the stored hash before the new one is derived.
  if (!candidate || !security::same_credential_hash(candidate.value, stored_hash)) return Result<json>::failure(wrong);
  // The account's salt stays: a collaborator's password hash is made with it too.
  auto pin_hash = security::credential_hash(new_pin, sel_hex);
  if (!pin_hash) return Result<json>::from_failure(pin_hash);
  const std::string compte_id = text_member(*account, "id");
  // The write re-reads the account and replaces the hash only if it is still the one just checked
  // and the account is still active.
  const bool changed = store.write([&](store::Database& db) {
    auto now_stored = read_account(db, compte_id);
    // Changed or revoked meanwhile: the PIN just checked is no longer the one to replace.
    if (!now_stored || !is_active(*now_stored) || text_member(*now_stored, "pin_hash_hex") != stored_hash) return false;
    (*now_stored)["pin_hash_hex"] = pin_hash.value;
    write_account(db, *now_stored);
    // The change is journaled with the account's own stored identifiant as both user and target.
    journal::append(db, store.now(), text_member(*now_stored, "identifiant"), "CHANGEMENT_PIN",
                    text_member(*now_stored, "identifiant"), "");
    return true;
  });
  // A concurrent change or revocation reports a wrong PIN, since the PIN checked no longer
  // applies.
  if (!changed) return Result<json>::failure(wrong);
  // Success carries a null value.
  return Result<json>::success(json());
}

}  // namespace domelia::comptes
