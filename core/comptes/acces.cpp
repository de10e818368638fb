#include "core/comptes/acces.h"

#include "core/comptes/comptes.h"
#include "core/journal/journal.h"
#include "core/security/credential.h"
#include "core/store/instant.h"
#include "core/store/settings.h"
#include "core/catalogue/regles.h"

namespace domelia::comptes {

using nlohmann::json;

namespace {

json opened(Sessions& sessions, const json& account) {
  return json{{"session", sessions.open(text_member(account, "id"))}, {"compte", public_view(account)}};
}

std::string text_of(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

Result<json> create_owner(store::Store& store, Sessions& sessions, const std::string& identifiant_typed,
                          const std::string& pin, const json& structure) {
  const std::string identifiant = trimmed(identifiant_typed);
  if (identifiant.empty()) return Result<json>::failure(std::string(regles::verrouillage::identifiant_proprietaire_obligatoire));
  if (!security::is_pin(pin)) return Result<json>::failure(std::string(regles::verrouillage::pin_a_creer));
  if (!structure.is_object()) return Result<json>::failure("Le profil de la structure doit être un objet.");
  const std::string refused = "Un compte Propriétaire existe déjà sur cet appareil.";
  // Checked before the derivation too, so a second assistant does not cost a hash for nothing.
  if (store.read([](store::Database& db) { return any_account(db); })) return Result<json>::failure(refused);

  const std::string sel_hex = security::new_salt();
  auto pin_hash = security::credential_hash(pin, sel_hex);
  if (!pin_hash) return Result<json>::from_failure(pin_hash);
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
  const json account = json::parse(record.dump());

  const bool created = store.write([&](store::Database& db) {
    // Again under the write lock: two assistants finishing together make one owner.
    if (any_account(db)) return false;
    write_account(db, account);
    store::write_value(db, store::KeyValueTable::parametres, "structure", structure);
    journal::append(db, store.now(), identifiant, "INITIALISATION", "appareil_maitre", text_of(structure, "nomOrganisme"));
    return true;
  });
  if (!created) return Result<json>::failure(refused);
  return Result<json>::success(opened(sessions, account));
}

Result<json> unlock(store::Store& store, Sessions& sessions, const std::string& identifiant_typed,
                    const std::string& pin) {
  const std::string identifiant = trimmed(identifiant_typed);
  if (identifiant.empty()) return Result<json>::failure(std::string(regles::verrouillage::identifiant_a_saisir));
  if (!security::is_pin(pin)) return Result<json>::failure(std::string(regles::verrouillage::pin_a_saisir));
  auto accounts = store.read([](store::Database& db) { return read_accounts(db); });
  auto account = find_by_identifiant(accounts, identifiant);
  if (!account) return Result<json>::failure(std::string(regles::verrouillage::identifiant_introuvable));
  if (!is_active(*account)) return Result<json>::failure(std::string(regles::verrouillage::compte_revoque));
  const std::string wrong(regles::verrouillage::pin_incorrect);
  // A stored salt that cannot be read can match no PIN.
  auto candidate = security::credential_hash(pin, text_member(*account, "sel_hex"));
  if (!candidate || !security::same_credential_hash(candidate.value, text_member(*account, "pin_hash_hex")))
    return Result<json>::failure(wrong);
  return Result<json>::success(opened(sessions, *account));
}

}  // namespace domelia::comptes
