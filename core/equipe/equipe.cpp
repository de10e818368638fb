/*
 * Carries out the owner's team commands: creating a collaborator with a first invitation,
 * re-inviting, checking an invitation code, revoking or re-activating access, and narrowing a
 * collaborator's modules. Each command validates its input first, then does its reads and writes
 * inside one store_.write transaction that also appends the journal entry where one is kept, and
 * afterwards asks partage_ to publish. The invitation on show is held in courante_ under mutex_.
 * It is set by creer and reinviter, marked by verifier, and rendered by montrer with the current
 * Wi-Fi link and a local-time expiry from heure_.
 */
#include "core/equipe/equipe.h"

#include <algorithm>

#include "core/comptes/acces.h"
#include "core/comptes/comptes.h"
#include "core/comptes/identifiant.h"
#include "core/comptes/modules_autorises.h"
#include "core/catalogue/catalogue.h"
#include "core/equipe/invitations.h"
#include "core/journal/journal.h"
#include "core/roles/roles.h"
#include "core/security/credential.h"
#include "core/store/instant.h"

namespace domelia::equipe {

using nlohmann::json;
using comptes::text_member;

namespace {

const char* const kChampsManquants =
    "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 "
    "chiffres.";
const char* const kIdentifiantPris = "Cet identifiant existe déjà sur cet appareil.";
const char* const kCompteIntrouvable = "Compte collaborateur introuvable sur cet appareil.";

// Characters as typed: UTF-8 continuation bytes do not count.
std::size_t characters(const std::string& text) {
  // Counts every byte whose top two bits are not 10, so each UTF-8 sequence counts once. For
  // example, "ééééé" is ten bytes but five characters, which is below the minimum of six.
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

bool is_owner(const json& account) { return text_member(account, "role") == "proprietaire"; }

// A base address the link may start with: http(s), no blank or control character.
bool acceptable_base(const std::string& base) {
  // rfind at position 0 only tests the prefix, so "javascript:alert(1)" and an empty base both
  // fail here. Bytes from 0x80 up, as in UTF-8, pass the scan below.
  if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) return false;
  if (base.size() > 300) return false;
  for (unsigned char c : base)
    if (c <= ' ' || c == 0x7F) return false;
  return true;
}

// Builds the Invite from the account's id, identifiant, full name and WhatsApp phone, in that
// order.
Invite invite_of(const json& account) {
  return {text_member(account, "id"), text_member(account, "identifiant"), text_member(account, "nom_complet"),
          text_member(account, "telephone_whatsapp")};
}

}  // namespace

Result<std::string> Equipe::base_of(const Lien& lien) const {
  // The Wi-Fi host's base wins, and the interface address is tried only when sharing gives none. A
  // non-empty but unacceptable Wi-Fi base therefore fails instead of falling back.
  std::string base = without_trailing_slashes(partage_.url_base());
  if (base.empty()) base = without_trailing_slashes(comptes::trimmed(lien.adresse_interface));
  if (!acceptable_base(base))
    return Result<std::string>::failure("Adresse de l'application invalide : le lien d'invitation ne peut pas être construit.");
  return Result<std::string>::success(base);
}

// Called only with mutex_ held, by garder_courante and courante, since it writes into the held
// invitation.
json Equipe::montrer(Courante& c) const {
  // Sharing started after the invitation was made: its link now points at the Wi-Fi host.
  const std::string wifi = without_trailing_slashes(partage_.url_base());
  // c is the held Courante, so the rewritten link stays in courante_ after this call; the stored
  // list is not touched.
  if (!wifi.empty()) c.invitation["lien_local"] = join_link(wifi, text_member(c.invitation, "code"));
  // A missing expire_le_ms reads as 0 and is still passed to heure_ for the message.
  const auto expiry = c.invitation.value("expire_le_ms", std::int64_t{0});
  return {{"invitation", c.invitation},
          {"message_invitation", invitation_message(c.invitation, c.nom_wifi, c.nom_proprietaire, heure_(expiry))}};
}

json Equipe::garder_courante(json invitation, const Lien& lien, const Proprietaire& par) {
  // Replaces any earlier invitation on show. The message is signed with the owner's full name, or
  // with the identifiant when the name is empty.
  std::lock_guard<std::mutex> hold(mutex_);
  courante_ = Courante{std::move(invitation), comptes::trimmed(lien.nom_wifi),
                       par.nom_complet.empty() ? par.identifiant : par.nom_complet};
  return montrer(*courante_);
}

json Equipe::courante() {
  std::lock_guard<std::mutex> hold(mutex_);
  return courante_ ? montrer(*courante_) : json();
}

Result<json> Equipe::creer(const Proprietaire& par, const NouveauCollaborateur& c, const Lien& lien) {
  const std::string nom_complet = comptes::trimmed(c.nom_complet);
  const std::string identifiant = comptes::lower_identifiant(comptes::trimmed(c.identifiant));
  // Checks run in a fixed order and the first failure wins: fields, then a taken identifiant, then
  // the role, then the link base. The identifiant is trimmed and then lowercased first, so "
  // Kofi.M " is checked and stored as "kofi.m".
  if (nom_complet.empty() || identifiant.empty() || characters(c.mot_de_passe) < 6 || !security::is_pin(c.pin))
    return Result<json>::failure(kChampsManquants);
  // Reused inside the write below, so the same lookup runs once before hashing and again under the
  // write lock.
  auto taken = [&](store::Database& db) { return comptes::find_by_identifiant(comptes::read_accounts(db), identifiant).has_value(); };
  if (store_.read(taken)) return Result<json>::failure(kIdentifiantPris);
  if (!roles::collaborator_choice(c.role))
    return Result<json>::failure("Choisissez le rôle du collaborateur : Gestionnaire, Opérateur ou Lecteur.");
  auto base = base_of(lien);
  if (!base) return Result<json>::from_failure(base);

  // One salt for both secrets, the PIN hashed first.
  const std::string sel_hex = security::new_salt();
  auto pin_hash = security::credential_hash(c.pin, sel_hex);
  if (!pin_hash) return Result<json>::from_failure(pin_hash);
  auto password_hash = security::credential_hash(c.mot_de_passe, sel_hex);
  if (!password_hash) return Result<json>::from_failure(password_hash);
  const auto now = store_.now();
  // Built as ordered_json, then round-tripped through dump and parse into the json type that the
  // account functions take.
  nlohmann::ordered_json record = {{"id", store::new_uuid()},
                                   {"identifiant", identifiant},
                                   {"nom_affiche", identifiant},
                                   {"nom_complet", nom_complet},
                                   {"role", c.role},
                                   {"sel_hex", sel_hex},
                                   {"pin_hash_hex", pin_hash.value},
                                   {"mot_de_passe_hash_hex", password_hash.value},
                                   {"actif", true},
                                   {"premier_acces", true},
                                   {"telephone_whatsapp", comptes::trimmed(c.telephone_whatsapp)},
                                   {"cree_le", store::format_instant(now)}};
  const json account = json::parse(record.dump());
  // The invitation carries the new account's id and is made before the transaction, stamped with
  // the creation instant in milliseconds.
  json invitation = new_invitation(invite_of(account), base.value, store::to_millis(now));

  const bool created = store_.write([&](store::Database& db) {
    // Again under the write lock: the hashes took a while.
    if (taken(db)) return false;
    // The account, the invitation list and the journal entry are written in this one transaction.
    // If the identifiant was taken in the meantime, nothing is written and the caller gets
    // kIdentifiantPris.
    comptes::write_account(db, account);
    json list = read_invitations(db);
    push_invitation(list, invitation);
    write_invitations(db, list);
    journal::append(db, store_.now(), par.identifiant, "AJOUT_COLLABORATEUR", identifiant, c.role);
    return true;
  });
  if (!created) return Result<json>::failure(kIdentifiantPris);
  // The code is read here because the invitation is moved into garder_courante on the next line.
  const std::string code = text_member(invitation, "code");
  json shown = garder_courante(std::move(invitation), lien, par);
  // Publishing comes only after the transaction has committed and courante_ is set.
  partage_.publier_maintenant();
  return Result<json>::success({{"compte", comptes::public_view(account)},
                                {"courante", shown},
                                {"message", "Collaborateur créé (premier accès protégé). Invitation " + code +
                                                " valable 15 minutes prête."}});
}

Result<json> Equipe::reinviter(const Proprietaire& par, const std::string& compte_id, const Lien& lien) {
  // The base is checked before the transaction, so an unusable address is refused before the
  // account is even looked up.
  auto base = base_of(lien);
  if (!base) return Result<json>::from_failure(base);
  auto done = store_.write([&](store::Database& db) -> Result<json> {
    auto account = comptes::read_account(db, compte_id);
    if (!account) return Result<json>::failure(kCompteIntrouvable);
    if (is_owner(*account)) return Result<json>::failure("Le compte Propriétaire ne reçoit pas d'invitation.");
    if (!comptes::is_active(*account))
      return Result<json>::failure("Ce compte est révoqué : réactivez-le avant de l'inviter.");
    // Unlike creation, a re-invitation writes no journal entry; the new invitation joins the
    // stored list the same way.
    json invitation = new_invitation(invite_of(*account), base.value, store::to_millis(store_.now()));
    json list = read_invitations(db);
    push_invitation(list, invitation);
    write_invitations(db, list);
    return Result<json>::success(invitation);
  });
  if (!done) return done;
  const std::string message = "Nouvelle invitation 15 minutes générée pour " + text_member(done.value, "nom_complet") +
                              " : code " + text_member(done.value, "code") + ".";
  json shown = garder_courante(std::move(done.value), lien, par);
  partage_.publier_maintenant();
  return Result<json>::success({{"courante", shown}, {"message", message}});
}

Result<json> Equipe::verifier(const std::string& typed) {
  const std::string code = comptes::trimmed(typed);
  // Trimming strips only the ends, so "12 456" keeps its inner blank and fails, as does a
  // seven-digit code.
  if (code.size() != 6 || code.find_first_not_of("0123456789") != std::string::npos)
    return Result<json>::failure("Saisissez le code d'invitation à 6 chiffres.");
  auto done = store_.write([&](store::Database& db) -> Result<json> {
    json list = read_invitations(db);
    auto same_code = [&](const json& i) { return i.is_object() && text_member(i, "code") == code; };
    // The first stored invitation with this code decides the refusal. On success, every invitation
    // sharing the code is marked consumed, so no other copy can be used afterwards.
    auto first = std::find_if(list.begin(), list.end(), same_code);
    if (first == list.end())
      return Result<json>::failure("Aucun code d'invitation correspondant trouvé sur cet appareil maître.");
    const auto now = store_.now();
    if (auto reason = refusal(*first, store::to_millis(now))) return Result<json>::failure(*reason);
    // Copied before the marking loop, so found still carries its old statut; the result's statut
    // is set again after the transaction.
    const json found = *first;
    for (auto& i : list)
      if (same_code(i)) i["statut"] = "consommee";
    write_invitations(db, list);
    // The journal names the invited collaborator as the one acting, not the owner.
    journal::append(db, now, text_member(found, "identifiant"), "INVITATION_VALIDEE", code, "15min_ok");
    return Result<json>::success(found);
  });
  if (!done) return done;
  json invitation = std::move(done.value);
  invitation["statut"] = "consommee";
  {
    // Updated after the store transaction, under mutex_, and only when the invitation on show has
    // the same code.
    std::lock_guard<std::mutex> hold(mutex_);
    if (courante_ && text_member(courante_->invitation, "code") == code) courante_->invitation["statut"] = "consommee";
  }
  // The host hands its list back over the stored one: it must learn of the use first.
  partage_.publier_maintenant();
  return Result<json>::success({{"invitation", invitation},
                                {"message", "Invitation " + code + " vérifiée et validée pour " +
                                                text_member(invitation, "nom_complet") + " (" +
                                                text_member(invitation, "identifiant") +
                                                "). Ce collaborateur peut se connecter."}});
}

Result<json> Equipe::changer_acces(const Proprietaire& par, const std::string& compte_id, bool actif) {
  // What the account's devices wrote while it could is applied before it can no more.
  if (!actif) {
    // Read outside the write. Only an existing, active, non-owner account has its devices' writes
    // taken, and this happens before the transaction, whatever the transaction then decides.
    auto account = store_.read([&](store::Database& db) { return comptes::read_account(db, compte_id); });
    if (account && !is_owner(*account) && comptes::is_active(*account)) partage_.prendre_ecritures_de(compte_id);
  }
  auto done = store_.write([&](store::Database& db) -> Result<json> {
    auto account = comptes::read_account(db, compte_id);
    if (!account) return Result<json>::failure(kCompteIntrouvable);
    if (is_owner(*account)) return Result<json>::failure("Le compte Propriétaire ne peut être ni révoqué ni réactivé.");
    // Asking for the state the account already has is refused, so every success changes actif and
    // journals the change.
    if (comptes::is_active(*account) == actif)
      return Result<json>::failure(actif ? "Ce compte est déjà actif." : "Ce compte est déjà révoqué.");
    // Only `actif` changes: a re-activated collaborator keeps the personal PIN and password. Each
    // revocation is counted: a device session opened before the last one stays dead after a re-activation.
    (*account)["actif"] = actif;
    // The counter rises by one for each revocation; a re-activation leaves it as it is.
    if (!actif) (*account)["revocations"] = comptes::revocations(*account) + 1;
    comptes::write_account(db, *account);
    journal::append(db, store_.now(), par.identifiant, actif ? "REACTIVATION_COLLAB" : "REVOCATION_COLLAB",
                    text_member(*account, "identifiant"), text_member(*account, "role"));
    return Result<json>::success(*account);
  });
  if (!done) return done;
  // The host learns of it at once.
  partage_.publier_maintenant();
  partage_.tirer_maintenant();
  const std::string identifiant = text_member(done.value, "identifiant");
  return Result<json>::success(
      {{"compte", comptes::public_view(done.value)},
       {"message", actif ? "Compte " + identifiant + " réactivé." : "Accès de " + identifiant + " révoqué immédiatement."}});
}

Result<json> Equipe::regler_modules(const Proprietaire& par, const std::string& compte_id, const json& modules) {
  const auto liste = comptes::lire_liste_modules(modules);
  if (!liste.erreur.empty()) return Result<json>::failure(liste.erreur);
  // What the account's devices wrote under the old list is applied under it.
  partage_.prendre_ecritures();
  auto done = store_.write([&](store::Database& db) -> Result<json> {
    auto account = comptes::read_account(db, compte_id);
    if (!account) return Result<json>::failure(kCompteIntrouvable);
    if (is_owner(*account)) return Result<json>::failure("Le Propriétaire a toujours accès à tous les modules.");
    const auto avant = comptes::modules_autorises(*account);
    // A list with as many ids as the catalogue has modules removes the member, leaving the account
    // like one made before lists existed; any shorter list is stored as liste.ids.
    if (liste.ids.size() == catalogue::modules().size()) account->erase(roles::module_member());
    else (*account)[roles::module_member()] = liste.ids;
    const auto apres = comptes::modules_autorises(*account);
    // When nothing changes, the method succeeds without a write or a journal entry, though the
    // snapshot is still published below.
    if (avant == apres) return Result<json>::success(*account);
    comptes::write_account(db, *account);
    std::string noms;
    // The journal details join ids with a bare comma, giving for example
    // "module1,module2,module3". The message below uses short names joined by a comma and a space.
    for (const auto& id : apres) noms += (noms.empty() ? "" : ",") + id;
    journal::append(db, store_.now(), par.identifiant, "ACCES_MODULES", text_member(*account, "identifiant"), noms);
    return Result<json>::success(*account);
  });
  if (!done) return done;
  // The host refuses the modules taken away from now on; the devices hide them at their next refresh.
  partage_.publier_maintenant();
  std::string noms;
  for (const auto& id : comptes::modules_autorises(done.value))
    noms += (noms.empty() ? "" : ", ") + catalogue::find_module_by_id(id)->nom_court;
  return Result<json>::success({{"compte", comptes::public_view(done.value)},
                                {"message", "Modules de " + text_member(done.value, "identifiant") + " : " + noms + "."}});
}

std::vector<json> Equipe::comptes() {
  // One store read fetches every account, and each is then passed through public_view.
  auto accounts = store_.read([](store::Database& db) { return comptes::read_accounts(db); });
  for (auto& a : accounts) a = comptes::public_view(std::move(a));
  return accounts;
}

}  // namespace domelia::equipe
