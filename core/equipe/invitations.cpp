/*
 * Builds, checks, formats and stores team invitations as JSON objects. new_invitation draws a
 * six-digit code from four random bytes, builds the join link on the host base, and records the
 * expiry twice: as formatted text and as milliseconds. refusal later reads that expiry back,
 * preferring the text. invitation_message fills the collaborator's message from the stored fields.
 * The list is read and written whole under the `meta` table, and push_invitation keeps it newest
 * first and trimmed.
 */
#include "core/equipe/invitations.h"
#include "core/identite/identite.h"

#include <cstring>

#include "core/security/random.h"
#include "core/store/instant.h"
#include "core/store/settings.h"

namespace domelia::equipe {

using nlohmann::json;

namespace {

// A missing key and a non-string value both give an empty string, so callers compare or
// concatenate without checks; a numeric "statut" therefore never equals "consommee".
std::string text_of(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The expiry as written in `expire_le`; `expire_le_ms` only when the text cannot be read. An
// invitation with neither has no valid instant and counts as expired.
std::optional<std::int64_t> expiry_of(const json& invitation) {
  // The text wins even when `expire_le_ms` disagrees; the number is consulted only when
  // parse_instant yields nothing.
  if (auto parsed = store::parse_instant(text_of(invitation, "expire_le"))) return parsed;
  auto it = invitation.find("expire_le_ms");
  if (it != invitation.end() && it->is_number()) return it->get<std::int64_t>();
  return std::nullopt;
}

}  // namespace

std::string invitation_code(std::uint32_t random_value) {
  // The remainder keeps the last six decimal digits: 4294967295 gives "967295" and 1234 gives
  // "1234" before padding.
  std::string digits = std::to_string(random_value % 1000000u);
  // The remainder is below 1000000, so digits has at most six characters and the pad count never
  // goes negative; 1234 becomes "001234".
  return std::string(6 - digits.size(), '0') + digits;
}

std::string new_invitation_code() {
  const auto bytes = security::random_bytes(4);
  std::uint32_t value = 0;
  // Bytes are assembled big-endian (0x01 0x02 0x03 0x04 gives 0x01020304); the cast to uint8_t
  // stops a negative char from sign-extending over the higher bits.
  for (auto b : bytes) value = (value << 8) | static_cast<std::uint8_t>(b);
  return invitation_code(value);
}

std::string without_trailing_slashes(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string join_link(const std::string& base, const std::string& code) {
  return without_trailing_slashes(base) + "/rejoindre-equipe?invite=" + code;
}

json new_invitation(const Invite& who, const std::string& base, std::int64_t now_ms) {
  const std::string code = new_invitation_code();
  // Creation plus 900000 ms; refusal compares against this same instant.
  const std::int64_t expiry = now_ms + kInvitationValidityMs;
  nlohmann::ordered_json invitation = {{"code", code},
                                       {"collaborateur_id", who.collaborateur_id},
                                       {"identifiant", who.identifiant},
                                       {"nom_complet", who.nom_complet},
                                       {"telephone_whatsapp", who.telephone_whatsapp},
                                       {"lien_local", join_link(base, code)},
                                       {"cree_le", store::format_instant(now_ms)},
                                       {"expire_le", store::format_instant(expiry)},
                                       {"expire_le_ms", expiry},
                                       {"statut", "active"}};
  // The text round trip turns the ordered object into the plain json type returned, whose objects
  // do not keep insertion order.
  return json::parse(invitation.dump());
}

std::optional<std::string> refusal(const json& invitation, std::int64_t now_ms) {
  // Checked first, so a used invitation reports "already used" even after it has also expired.
  if (text_of(invitation, "statut") == "consommee") return "Cette invitation a déjà été utilisée.";
  const auto expiry = expiry_of(invitation);
  // The comparison is strict: at now_ms equal to the expiry the invitation is still valid, and one
  // millisecond later it is refused. With no readable expiry it is refused as well.
  if (!expiry || now_ms > *expiry)
    return "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.";
  return std::nullopt;
}

std::string invitation_message(const json& invitation, const std::string& nom_wifi, const std::string& nom_proprietaire,
                               const std::string& heure) {
  const std::string reseau = nom_wifi.empty() ? "le réseau Wi-Fi de l'équipe" : nom_wifi;
  const std::string lines[] = {
      "*TAVRIM | Invitation à rejoindre l'équipe*",
      "",
      "Bonjour *" + text_of(invitation, "nom_complet") + "*,",
      "",
      std::string("Votre accès collaborateur à *") + identite::application().nom + "* est prêt.",
      "",
      "*1. Rejoignez le Wi-Fi de l'équipe*",
      "Connectez votre appareil à " + reseau + ". L'appareil maître doit être allumé et le partage local actif.",
      "",
      "*2. Ouvrez votre invitation*",
      text_of(invitation, "lien_local"),
      "Code d'invitation : *" + text_of(invitation, "code") + "*",
      "Valable jusqu'à *" + heure + "*, soit 15 minutes après sa génération.",
      "",
      "*3. Connectez-vous à votre compte*",
      "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre "
      "identifiant *" + text_of(invitation, "identifiant") + "*, votre mot de passe et votre PIN personnel à six chiffres.",
      "",
      "Si votre invitation a expiré, demandez-en une nouvelle à " + nom_proprietaire + ".",
  };
  std::string message;
  for (const auto& line : lines) {
    // Comparing addresses picks out the first element, so lines are joined by '\n' with no
    // trailing newline; the empty strings become blank lines.
    if (&line != &lines[0]) message += '\n';
    message += line;
  }
  return message;
}

json read_invitations(store::Database& db) {
  auto value = store::read_value(db, store::KeyValueTable::meta, kInvitationsKey);
  // A missing or non-array value reads as an empty list, which the next write_invitations then
  // stores in its place.
  return value && value->is_array() ? *value : json::array();
}

void write_invitations(store::Database& db, const json& list) {
  store::write_value(db, store::KeyValueTable::meta, kInvitationsKey, list);
}

void push_invitation(json& list, json invitation) {
  if (!list.is_array()) list = json::array();
  // Newest goes in front and the tail is dropped: a full list of 30 plus one new invitation loses
  // its oldest. A non-array list is discarded before the insert.
  list.insert(list.begin(), std::move(invitation));
  while (list.size() > kInvitationsKept) list.erase(list.end() - 1);
}

}  // namespace domelia::equipe
