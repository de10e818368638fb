/*
 * Makes the next occurrence of a repeating chore. cadence_de maps the frequency text to a Cadence,
 * and prochaine_date finds the first day after today on that cadence. occurrence_suivante builds
 * the new chore, but only when a save moves the status to done. identifiant_suivant derives its id
 * from the done chore's id and planned date. repeter_tache runs inside the save's transaction and
 * ties these together. It skips the work when a row or tombstone already holds that id, and
 * otherwise stores the occurrence through save_record_in.
 */
#include "core/fiches/recurrence.h"

#include <algorithm>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/regles.h"
#include "core/fiches/fiches.h"
#include "core/security/sha256.h"
#include "core/store/module_rows.h"
#include "core/store/tombstones.h"

namespace domelia::fiches {

using nlohmann::json;
namespace r = regles::fiches;

namespace {

constexpr const char* kTableTaches = "taches_menage";

// Gives "" for a non-object record, a missing key or a non-text value.
std::string texte(const json& record, const char* cle) {
  if (!record.is_object()) return {};
  auto it = record.find(cle);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One step of the cadence from `jour` (months are counted from the planned date, not step by step,
// so that 31/01 gives 28/02 then 31/03).
long long pas_jours(Cadence cadence, const Jour& jour) {
  // Cadences by month and aucune give 0 here, but prochaine_date handles them before it ever
  // steps.
  switch (cadence) {
    case Cadence::quotidienne: return 1;
    case Cadence::hebdomadaire: return 7;
    // Days 0–2 (Monday to Wednesday) step 3 days, and the rest step 4. Thursday (3) therefore goes
    // to Monday, and Monday (0) goes to Thursday.
    case Cadence::deux_fois_semaine: return jour_de_semaine(jour) <= 2 ? 3 : 4;
    default: return 0;
  }
}

// A linear search that returns null when the module has no such field.
const catalogue::FieldDefinition* champ(const catalogue::ModuleDefinition& module, std::string_view cle) {
  for (const auto& c : module.champs) {
    if (c.cle == cle) return &c;
  }
  return nullptr;
}

}  // namespace

// The comparison is exact text, so "quotidienne" in lowercase gives aucune.
Cadence cadence_de(std::string_view frequence) {
  if (frequence == r::frequence_quotidienne) return Cadence::quotidienne;
  if (frequence == r::frequence_deux_fois_semaine) return Cadence::deux_fois_semaine;
  if (frequence == r::frequence_hebdomadaire) return Cadence::hebdomadaire;
  if (frequence == r::frequence_mensuelle) return Cadence::mensuelle;
  return Cadence::aucune;
}

std::optional<Jour> prochaine_date(Cadence cadence, const Jour& prevue, const Jour& aujourdhui) {
  if (cadence == Cadence::aucune) return std::nullopt;
  // The result must fall strictly after this day number.
  const long long limite = numero_jour(aujourdhui);
  if (cadence == Cadence::mensuelle) {
    // Whole months first, then the few steps left.
    int mois = std::max(1, (aujourdhui.annee - prevue.annee) * 12 + (aujourdhui.mois - prevue.mois));
    Jour suivant = ajouter_mois(prevue, mois);
    while (numero_jour(suivant) <= limite) suivant = ajouter_mois(prevue, ++mois);
    // The month before may already fall after today (a chore planned ahead and done early).
    while (mois > 1 && numero_jour(ajouter_mois(prevue, mois - 1)) > limite) suivant = ajouter_mois(prevue, --mois);
    return suivant;
  }
  // Every cadence by days repeats itself each week: jump whole weeks up to today, then step.
  long long jour = numero_jour(prevue);
  // Jumps only whole weeks and leaves at least 7 days before today, which keeps the weekday the
  // two-per-week step depends on. Example: 05/01/2026 to 14/12/2026 is 343 days, so the jump is
  // 336 days to 07/12. Then +3 → 10/12, +4 → 14/12, +3 → 17/12.
  if (limite - jour > 7) jour += (limite - jour - 7) / 7 * 7;
  // The do-while always steps at least once, so a chore planned after today moves past its own
  // date. Daily, 20/12 with today 14/12 gives 21/12.
  do {
    jour += pas_jours(cadence, jour_du_numero(jour));
  } while (jour <= limite);
  return jour_du_numero(jour);
}

std::optional<json> occurrence_suivante(const json* avant, const json& apres, const Jour& aujourdhui,
                                        std::chrono::system_clock::time_point now) {
  // Only a transition makes an occurrence: the new status is done and the old one was not, or
  // there was no old record.
  if (texte(apres, "statut") != r::tache_terminee) return std::nullopt;
  if (avant && texte(*avant, "statut") == r::tache_terminee) return std::nullopt;
  const Cadence cadence = cadence_de(texte(apres, "frequence"));
  const auto prevue = lire_jour(texte(apres, "date_prevue"));
  if (cadence == Cadence::aucune || !prevue) return std::nullopt;
  const auto suivante = prochaine_date(cadence, *prevue, aujourdhui);
  if (!suivante) return std::nullopt;

  const auto& module = *catalogue::find_module_by_table(kTableTaches);
  // Starts from the catalogue defaults for a new chore. Fields not copied below, such as its
  // reference, take those defaults instead of the done chore's values.
  json occurrence = catalogue::new_record_defaults(module, now);
  // The status, planned date and id are not copied; they are set separately.
  for (const char* cle : {"zone_maison", "designation", "frequence", "priorite", "responsable", "quantite", "observations"}) {
    if (apres.contains(cle)) occurrence[cle] = apres.at(cle);
  }
  occurrence["date_prevue"] = ecrire_jour(*suivante);
  // The status becomes the first catalogue option that is not the done one. When every option is
  // the done one, the default status is kept.
  if (const auto* statut = champ(module, "statut")) {
    auto ouvert = std::find_if(statut->options.begin(), statut->options.end(),
                               [](const std::string& o) { return o != r::tache_terminee; });
    if (ouvert != statut->options.end()) occurrence["statut"] = *ouvert;
  }
  // The next occurrence of a sample chore is a sample too: removing the samples removes it.
  if (apres.contains("est_exemple")) occurrence["est_exemple"] = apres.at("est_exemple");
  return occurrence;
}

std::string identifiant_suivant(const std::string& id, const std::string& date_prevue) {
  // Shaped as the other ids (8-4-4-4-12 hexadecimal digits), version digit 8: derived, not random.
  std::string h = security::sha256_hex("occurrence-suivante|" + id + "|" + date_prevue).substr(0, 32);
  h[12] = '8';
  // Keeps the digit's low two bits and maps them onto "89ab". For example, 'c' (12) & 3 = 0 gives
  // '8', and 'f' (15) & 3 = 3 gives 'b'.
  h[16] = "89ab"[(h[16] >= 'a' ? h[16] - 'a' + 10 : h[16] - '0') & 3];
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20, 12);
}

void repeter_tache(store::Database& db, std::chrono::system_clock::time_point now, const std::string& table,
                   const json* avant, const json& apres, const std::string& user) {
  // Other tables never repeat.
  if (table != kTableTaches) return;
  // Today is the household's day, taken from its stored country through aujourdhui_structure.
  auto occurrence = occurrence_suivante(avant, apres, aujourdhui_structure(db, now), now);
  if (!occurrence) return;
  const std::string id = identifiant_suivant(texte(apres, "id"), texte(apres, "date_prevue"));
  const auto& module = store::module_for_table(table);
  // An existing row means the occurrence was already made, and a tombstone means the user deleted
  // it; either way nothing is created.
  if (store::find_row(db, module, id) || store::has_tombstone(db, table, id)) return;
  (*occurrence)["id"] = id;
  save_record_in(db, now, table, *occurrence, user);
}

}  // namespace domelia::fiches
