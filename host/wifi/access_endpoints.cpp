// Endpoints that let a device in: host information, salt, join with an invitation, login, logout.
#include <algorithm>

#include "core/comptes/identifiant.h"
#include "core/security/credential.h"
#include "core/security/hmac.h"
#include "host/wifi/protocol.h"

namespace domelia::wifi {

using comptes::lower_identifiant;
using security::same_credential_hash;

namespace {
// Trimmed, then lowered the way identifiants are compared, so " Awa " finds the account "awa".
std::string normalised_identifiant(const std::string& raw) { return lower_identifiant(net::trim(raw)); }

// Linear search in which the first account whose lowered identifiant matches wins; null when none
// does.
Json* find_account_by_identifiant(Json& comptes, const std::string& identifiant) {
  for (Json& a : comptes) {
    if (lower_identifiant(text_of(a, "identifiant")) == identifiant) return &a;
  }
  return nullptr;
}

bool has_password(const Json& account) { return !text_of(account, "mot_de_passe_hash_hex").empty(); }

// A challenge login proves the credential hash without sending it: the HMAC-SHA-256, keyed with the
// hash's bytes, of the challenge's text.
bool same_proof(const std::string& proof, const std::string& stored_hash, const std::string& challenge) {
  // A stored hash that is not hex, or is empty, never matches, so an account without that
  // credential cannot be proved.
  auto key = security::from_hex(stored_hash);
  if (!key || key->empty()) return false;
  return same_credential_hash(proof, security::hmac_sha256_hex(*key, challenge));
}

// First `limit` characters (code points) of a UTF-8 text.
std::string first_characters(const std::string& text, std::size_t limit) {
  // Counts lead bytes only, since a byte 10xxxxxx continues the previous code point. With limit 1
  // on "éa", 'é' takes bytes 0–1, the lead byte at 2 stops the loop, and "é" is kept whole.
  std::size_t count = 0, i = 0;
  for (; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == limit) break;
      ++count;
    }
  }
  return text.substr(0, i);
}

}  // namespace

net::Response host_information(WifiRuntime& runtime) {
  // Held while the fields are read, so the names and the revision come from one state.
  auto hold = runtime.lock();
  return net::json_response(200, Json{{"mode_principal", true},
                                      {"app_nom", runtime.app_nom},
                                      {"app_version", runtime.app_version},
                                      {"structure_nom", text_of(runtime.structure, "nomOrganisme", "Mon Entreprise")},
                                      {"revision", runtime.revision}});
}

net::Response account_salt(WifiRuntime& runtime, const std::string& query) {
  const std::string identifiant = normalised_identifiant(net::query_member(query, "identifiant").value_or(""));
  auto hold = runtime.lock();
  const Json* account = find_account_by_identifiant(runtime.comptes, identifiant);
  if (!account) return api_error(404, "Identifiant collaborateur introuvable sur l'appareil maître.");
  // The salt goes only to an active account; a revoked one gets 403 and no credential facts.
  if (!is_true(*account, "actif")) return api_error(403, "Ce compte a été révoqué par le Propriétaire.");
  return net::json_response(200, Json{{"ok", true},
                                      {"sel_hex", text_of(*account, "sel_hex")},
                                      {"a_mot_de_passe", has_password(*account)},
                                      {"premier_acces", is_true(*account, "premier_acces")}});
}

net::Response join_with_invitation(WifiRuntime& runtime, const Json& body, const std::string& address) {
  const std::string code = net::trim(text_of(body, "code"));
  auto hold = runtime.lock();
  // A braked address is refused before the code is looked up, so even a right code from it waits.
  if (auto minutes = runtime.join_throttle.blocked_minutes(address, runtime.now())) {
    return api_error(429, JoinThrottle::message(*minutes));
  }
  auto invitation = std::find_if(runtime.invitations.begin(), runtime.invitations.end(),
                                 [&](const Json& i) { return i.is_object() && text_of(i, "code") == code; });
  if (invitation == runtime.invitations.end()) {
    // Only an unknown code counts against the address; a used, cancelled or expired one does not.
    runtime.join_throttle.record_wrong_code(address, runtime.now());
    return api_error(404, "Code d'invitation introuvable sur l'appareil maître.");
  }
  const std::string statut = text_of(*invitation, "statut");
  if (statut == "consommee") return api_error(400, "Cette invitation a déjà été utilisée.");
  if (statut == "annulee") return api_error(400, "Cette invitation a été annulée.");
  auto expire = integer_of(*invitation, "expire_le_ms");
  // A missing or zero expiry means no limit.
  if (expire && *expire != 0 && *expire < runtime.now()) {
    (*invitation)["statut"] = "expiree";
    runtime.queue_invitation_state(*invitation);  // kept whenever the next commit comes: no one waits on it
    return api_error(400, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  }
  const std::string collaborateur_id = text_of(*invitation, "collaborateur_id");
  const std::string invited = lower_identifiant(text_of(*invitation, "identifiant"));
  // The invitation names its account by id or by identifiant; either match selects the first such
  // account.
  auto account = std::find_if(runtime.comptes.begin(), runtime.comptes.end(), [&](const Json& a) {
    return (!collaborateur_id.empty() && text_of(a, "id") == collaborateur_id) ||
           (!invited.empty() && lower_identifiant(text_of(a, "identifiant")) == invited);
  });
  if (account == runtime.comptes.end()) return api_error(404, "Compte collaborateur associé introuvable.");
  if (!is_true(*account, "actif")) return api_error(403, "Ce compte collaborateur a été révoqué.");
  (*invitation)["statut"] = "reservee";
  const std::uint64_t reserved = runtime.queue_invitation_state(*invitation);
  // Answers only once the reservation is on disk; otherwise 503, with no account details.
  if (!runtime.wait_kept(hold, reserved)) return api_error(503, kNotKept);
  return net::json_response(200, Json{{"ok", true},
                                      {"identifiant", text_of(*account, "identifiant")},
                                      {"nom_complet", text_of(*account, "nom_complet")},
                                      {"role", text_of(*account, "role", "operateur")},
                                      {"premier_acces", is_true(*account, "premier_acces")},
                                      {"a_mot_de_passe", has_password(*account)},
                                      {"sel_hex", text_of(*account, "sel_hex")}});
}

net::Response login_challenge(WifiRuntime& runtime) {
  auto hold = runtime.lock();
  // A fresh single-use challenge; the client proves its hashes against it within the lifetime
  // given.
  return net::json_response(200, Json{{"ok", true}, {"defi", runtime.new_challenge()}, {"expire_dans_ms", kChallengeLifetimeMs}});
}

net::Response login(WifiRuntime& runtime, const Json& body, const std::string& address) {
  const std::string identifiant = normalised_identifiant(text_of(body, "identifiant"));
  // Either the challenge login (`defi` and the proofs) or the plain one (the hashes themselves).
  const std::string challenge = text_of(body, "defi");
  const bool challenged = !challenge.empty();
  // In challenge mode these fields carry HMAC proofs; otherwise they carry the stored hashes
  // themselves.
  const std::string pin_hash = text_of(body, challenged ? "pin_preuve_hex" : "pin_hash_hex");
  const std::string password_hash = text_of(body, challenged ? "mot_de_passe_preuve_hex" : "mot_de_passe_hash_hex");
  const std::string code_invite = net::trim(text_of(body, "code_invite"));
  const std::string new_salt = text_of(body, "nouveau_sel_hex");
  const std::string new_pin_hash = text_of(body, "nouveau_pin_hash_hex");
  const std::string new_password_hash = text_of(body, "nouveau_mdp_hash_hex");
  const Json* label = member(body, "device_label");
  const std::string device_label =
      label && label->is_string() ? first_characters(label->get<std::string>(), net::limits::kDeviceLabelLength) : "Appareil collaborateur";

  auto hold = runtime.lock();
  // The brake, by identifiant and address, is checked first under the lock.
  if (auto minutes = runtime.login_throttle.blocked_minutes(identifiant, address, runtime.now())) {
    return api_error(401, LoginThrottle::message(*minutes));
  }
  // Every attempt past the brake is recorded, whatever its outcome.
  runtime.login_throttle.record_attempt(runtime.now());
  // Taken before anything else is looked at: a login body sent again, right or wrong, finds it gone.
  if (challenged && !runtime.take_challenge(challenge)) {
    return api_error(401, "Défi de connexion inconnu, déjà utilisé ou expiré : reprenez la connexion.");
  }
  // When the owner requires the challenge login, plain hashes are refused before the account is
  // looked up.
  if (!challenged && runtime.connexion_renforcee) {
    return api_error(403, "Connexion renforcée exigée par le Propriétaire : rechargez la page de l'application et reconnectez-vous.");
  }
  auto matches = [&](const std::string& sent, const std::string& stored) {
    return challenged ? same_proof(sent, stored, challenge) : same_credential_hash(sent, stored);
  };
  Json* account = find_account_by_identifiant(runtime.comptes, identifiant);
  if (!account) return api_error(401, "Identifiant introuvable sur l'appareil maître.");
  if (!is_true(*account, "actif")) return api_error(403, "Ce compte collaborateur a été révoqué par le Propriétaire.");

  const bool pin_ok = matches(pin_hash, text_of(*account, "pin_hash_hex"));
  if (!pin_ok) {
    // Only a wrong PIN or password counts as a failure; unknown identifiants and revoked accounts
    // do not.
    runtime.login_throttle.record_failure(identifiant, address, runtime.now());
    return api_error(401, "Code PIN incorrect.");
  }
  const std::string stored_password = text_of(*account, "mot_de_passe_hash_hex");
  // The password is checked only when the account has one.
  if (!stored_password.empty() && !matches(password_hash, stored_password)) {
    runtime.login_throttle.record_failure(identifiant, address, runtime.now());
    return api_error(401, "Mot de passe incorrect.");
  }
  runtime.login_throttle.record_success(identifiant, address);
  std::vector<std::uint64_t> kept;

  if (is_true(*account, "premier_acces")) {
    // A first access must set all three new values at once. Otherwise the login is refused, though
    // the credentials matched, and no session is made.
    if (new_salt.empty() || new_pin_hash.empty() || new_password_hash.empty()) {
      return api_error(400,
                       "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et "
                       "votre nouveau PIN à 6 chiffres.");
    }
    (*account)["sel_hex"] = new_salt;
    (*account)["pin_hash_hex"] = new_pin_hash;
    (*account)["mot_de_passe_hash_hex"] = new_password_hash;
    (*account)["premier_acces"] = false;
    // Each queued write returns a sequence number that is awaited below, before the token is
    // given.
    kept.push_back(runtime.queue_first_access(*account));
  }
  if (!code_invite.empty()) {
    for (Json& i : runtime.invitations) {
      // Every invitation carrying this code is consumed, not just the first.
      if (i.is_object() && text_of(i, "code") == code_invite) {
        i["statut"] = "consommee";
        kept.push_back(runtime.queue_invitation_state(i));
      }
    }
  }
  // The answer is built before the waits below.
  const std::string token = runtime.create_session(*account, device_label);
  Json answer{{"ok", true},
              {"token", token},
              {"compte", public_view(*account)},
              {"structure", runtime.structure},
              {"revision", runtime.revision}};
  // The new credentials are the collaborator's only way in from now on: answered once on disk.
  for (std::uint64_t seq : kept) {
    // The waits go in queue order; the first write not kept answers 503 instead of the token.
    if (!runtime.wait_kept(hold, seq)) return api_error(503, kNotKept);
  }
  return net::json_response(200, std::move(answer));
}

net::Response logout(WifiRuntime& runtime, const std::string& token) {
  auto hold = runtime.lock();
  // Answers ok whatever the token, known or not.
  runtime.logout(token);
  return net::json_response(200, Json{{"ok", true}});
}

}  // namespace domelia::wifi
