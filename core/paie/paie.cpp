/*
 * Reads and records salary payments on staff records. lire_paiement turns loosely typed arguments
 * into a Paiement, rounding the amount to cents and trimming the date and mode.
 * enregistrer_paiement then works in one write transaction. It finds the staff record and returns
 * the earlier result if the operation id is already among its pay lines. Otherwise it appends a
 * pay line, saves the record, may save a matching budget outflow and, outside training, journals
 * the payment. The operation id ties the pay line, the budget row's id and this retry check
 * together.
 */
#include "core/paie/paie.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/fiches/fiches.h"
#include "core/journal/journal.h"
#include "core/store/instant.h"
#include "core/store/module_rows.h"
#include "core/store/records.h"

namespace domelia::paie {

using nlohmann::json;

namespace {

constexpr double kMontantMaximum = 1e12;
// Counted in characters, not bytes (see caracteres).
constexpr std::size_t kModeMaximum = 60;

// Indexed by month minus one in libelle_mois.
const char* const kMois[] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                             "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool bissextile(int a) { return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0; }

// Day, month and year of a real calendar date written DD/MM/YYYY.
bool lire_date(const std::string& t, int& jour, int& mois, int& annee) {
  // The exact DD/MM/YYYY shape with a digit at each other position, so stoi below only ever sees
  // four digits.
  if (t.size() != 10 || t[2] != '/' || t[5] != '/') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    if (t[i] < '0' || t[i] > '9') return false;
  jour = (t[0] - '0') * 10 + (t[1] - '0');
  mois = (t[3] - '0') * 10 + (t[4] - '0');
  annee = std::stoi(t.substr(6, 4));
  // Years outside 1900 to 2100 are refused even when the date exists.
  if (mois < 1 || mois > 12 || annee < 1900 || annee > 2100) return false;
  static const int jours[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 29/02/2024 is accepted, while 29/02/2023 is not.
  const int max = mois == 2 && bissextile(annee) ? 29 : jours[mois - 1];
  return jour >= 1 && jour <= max;
}

std::string trim(const std::string& s) {
  const auto debut = s.find_first_not_of(" \t\r\n");
  if (debut == std::string::npos) return {};
  // Keeps the span from the first to the last non-whitespace character; all-blank text gives an
  // empty string.
  return s.substr(debut, s.find_last_not_of(" \t\r\n") - debut + 1);
}

// Skips UTF-8 continuation bytes, so "Espèces" is 8 bytes but 7 characters.
std::size_t caracteres(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Whole amounts stay integers in the record, as the form stores them.
json montant_json(double m) {
  // 1500.0 becomes the integer 1500, while 1500.5 stays a double; amounts are capped at 1e12, so
  // the cast fits.
  if (std::floor(m) == m) return static_cast<std::int64_t>(m);
  return m;
}

std::string texte_montant(double m) {
  // Written with "." whatever the process locale: the journal reads the same on every machine.
  char tampon[64];
  // Whole amounts print with no decimals and others with exactly two: 1500 and 1500.50.
  const auto fin = std::floor(m) == m ? std::to_chars(tampon, tampon + sizeof tampon, static_cast<long long>(m)).ptr
                                      : std::to_chars(tampon, tampon + sizeof tampon, m, std::chars_format::fixed, 2).ptr;
  return std::string(tampon, fin);
}

std::string membre_texte(const json& record, const char* cle) {
  auto it = record.find(cle);
  // A member that is absent or not a string reads as empty.
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string libelle_mois(const std::string& date) {
  int j = 0, m = 0, a = 0;
  // Text that is not a valid date is returned unchanged; DD/03/YYYY gives the third month's name
  // and the year.
  if (!lire_date(date, j, m, a)) return date;
  return std::string(kMois[m - 1]) + " " + std::to_string(a);
}

Result<Paiement> lire_paiement(const json& args) {
  using R = Result<Paiement>;
  Paiement p;
  // Absent and null both keep the default, while any other non-string type is an error.
  auto texte = [&](const char* cle, std::string& out) {
    auto it = args.find(cle);
    if (it == args.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  auto booleen = [&](const char* cle, bool& out) {
    auto it = args.find(cle);
    if (it == args.end() || it->is_null()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
  };
  // An id made only of spaces counts as missing.
  if (!texte("personnel_id", p.personnel_id) || trim(p.personnel_id).empty())
    return R::failure("Argument invalide : personnel_id doit désigner une fiche du personnel.");
  auto montant = args.find("montant");
  // Needs a finite number in (0, 1e12]; an integer JSON number is read as a double as well.
  if (montant == args.end() || !montant->is_number() || !std::isfinite(montant->get<double>()) ||
      montant->get<double>() <= 0 || montant->get<double>() > kMontantMaximum)
    return R::failure("Le montant du paiement doit être un nombre supérieur à 0.");
  // Rounded to cents after the range check: 1234.567 becomes 1234.57.
  p.montant = std::round(montant->get<double>() * 100) / 100;
  int j = 0, m = 0, a = 0;
  // The date is checked in trimmed form and then stored trimmed.
  if (!texte("date", p.date) || !lire_date(trim(p.date), j, m, a))
    return R::failure("La date du paiement doit être une date réelle au format JJ/MM/AAAA.");
  p.date = trim(p.date);
  if (!texte("mode", p.mode) || trim(p.mode).empty() || caracteres(trim(p.mode)) > kModeMaximum)
    return R::failure("Choisissez le mode de paiement (60 caractères au plus).");
  p.mode = trim(p.mode);
  if (!booleen("avance", p.avance) || !booleen("ajouter_budget", p.ajouter_budget))
    return R::failure("Argument invalide : avance et ajouter_budget doivent valoir true ou false.");
  // An absent op_uuid stays empty, and enregistrer_paiement then makes a fresh one.
  if (!texte("op_uuid", p.op_uuid) || p.op_uuid.size() > 100)
    return R::failure("L'identifiant d'opération doit être un texte.");
  return R::success(std::move(p));
}

PaiementEnregistre enregistrer_paiement(store::Store& store, const Paiement& paiement, const std::string& user,
                                        bool training) {
  // Given the same op id, a retried call finds the pay line already saved and adds nothing.
  const std::string op = paiement.op_uuid.empty() ? store::new_uuid() : paiement.op_uuid;
  // Derived from op, so a retry looks up the same budget row.
  const std::string id_budget = "paie-" + op;
  return store.write([&](store::Database& db) {
    const auto& personnel_module = store::module_for_table(kTablePersonnel);
    const auto& budget_module = store::module_for_table(kTableBudget);
    auto personnel = store::find_row(db, personnel_module, paiement.personnel_id);
    // A record whose training flag differs from this call's is treated as missing.
    if (!personnel || store::is_true(*personnel, "est_formation") != training)
      throw store::StoreError("Fiche du personnel introuvable : le paiement n'a pas été enregistré.");

    // Copied so the new line can be appended; a missing or non-array member starts an empty list.
    json lignes = personnel->contains(kMembrePaiements) && personnel->at(kMembrePaiements).is_array()
                      ? personnel->at(kMembrePaiements)
                      : json::array();
    for (const auto& ligne : lignes) {
      // A line with this op id returns the stored record and the budget row found by id, with true
      // as the third member, and saves nothing.
      if (ligne.is_object() && ligne.value("id", json()) == op) {
        PaiementEnregistre deja{*personnel, store::find_row(db, budget_module, id_budget), true};
        return deja;
      }
    }

    // One instant is used for the pay line, both saves and the journal entry.
    const auto now = store.now();
    json ligne = {{"id", op},
                  {"date", paiement.date},
                  {"montant", montant_json(paiement.montant)},
                  {"mode", paiement.mode},
                  {"avance", paiement.avance},
                  {"budget_id", paiement.ajouter_budget ? json(id_budget) : json()},
                  {"enregistre_le", store::format_instant(now)},
                  {"par", user}};
    // The old lines plus this one are written back as one list.
    lignes.push_back(ligne);

    PaiementEnregistre fait;
    // Passes only the id, op_uuid and the full pay-line list.
    fait.personnel = fiches::save_record_in(db, now, kTablePersonnel,
                                           {{"id", paiement.personnel_id}, {"op_uuid", op}, {kMembrePaiements, lignes}},
                                           user, training);
    if (paiement.ajouter_budget) {
      const std::string nom = membre_texte(*personnel, "nom_complet");
      const std::string code = membre_texte(*personnel, "code_agent");
      // Names the person and the month label of the payment date.
      const std::string designation =
          (paiement.avance ? "Avance sur salaire — " : "Salaire — ") + nom + " — " + libelle_mois(paiement.date);
      json depense = {{"id", id_budget},
                      {"op_uuid", op},
                      {"reference_mvt", "PAIE-" + op.substr(0, 8)},
                      {"date_mvt", paiement.date},
                      {"type_mouvement", "Sortie"},
                      {"categorie_foyer", kCategorieSalaires},
                      {"designation", designation},
                      {"mode_paiement", paiement.mode},
                      {"montant_mvt", montant_json(paiement.montant)},
                      {"date_echeance", paiement.date},
                      {"statut", "Payé"},
                      {"observations", "Paiement enregistré depuis la fiche " + (code.empty() ? nom : code) + "."},
                      {"est_exemple", false}};
      // This row's id is the budget_id stored on the pay line, which links the two.
      fait.budget = fiches::save_record_in(db, now, kTableBudget, depense, user, training);
    }
    // Training payments leave no journal entry.
    if (!training) {
      // texte_montant keeps the dot on any locale, e.g. montant=1500.50;date=…;avance=0;budget=-.
      journal::append(db, now, user, "PAIEMENT_SALAIRE", std::string(kTablePersonnel) + ":" + paiement.personnel_id,
                      "montant=" + texte_montant(paiement.montant) + ";date=" + paiement.date +
                          ";avance=" + (paiement.avance ? "1" : "0") +
                          ";budget=" + (paiement.ajouter_budget ? id_budget : std::string("-")));
    }
    return fait;
  });
}

}  // namespace domelia::paie
