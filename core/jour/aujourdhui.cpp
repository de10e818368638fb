/*
 * Builds the household's day view: provisions to buy or use soon, menus to cook, chores to do, and
 * wages and bills to pay, plus a shopping list. aujourdhui narrows each visible table to candidate
 * rows in SQL, then calculer applies the embedded rule file returned by regle to those rows. Dates
 * are DD/MM/YYYY strings turned into day numbers counted from 01/01/1970. The local day comes from
 * the store's clock shifted by the country's offset. Lines in every group are sorted by a key,
 * then by id.
 */
#include "core/jour/aujourdhui.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <tuple>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/formulas.h"
#include "core/fiches/calendrier.h"
#include "core/store/module_rows.h"
#include "core/store/settings.h"

namespace domelia::catalogue {
extern const unsigned char aujourdhui_json[];
extern const std::size_t aujourdhui_json_size;
}  // namespace domelia::catalogue

namespace domelia::jour {

using nlohmann::json;
using catalogue::evaluate_condition;
using catalogue::number_to_json;
using catalogue::numeric_value;

namespace {

constexpr std::int64_t kMsParJour = 86'400'000;

const char* const kProvisions = "provisions_stocks";
const char* const kMenus = "menus_repas";
const char* const kTaches = "taches_menage";
const char* const kPersonnel = "personnel_maison";
const char* const kBudget = "budget_foyer";

// Howard Hinnant's days_from_civil / civil_from_days: the proleptic Gregorian calendar, no library.
std::int64_t jours_depuis_civil(std::int64_t y, unsigned m, unsigned d) {
  // Months are counted from March, so January and February belong to the year before and the leap
  // day falls last. 01/01/1970 gives 0 and 01/03/2000 gives 11017.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of jours_depuis_civil: 0 gives (1970, 1, 1). The returned year adds one back for January
// and February.
std::tuple<std::int64_t, unsigned, unsigned> civil_depuis_jours(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d};
}

std::int64_t mois_de(std::int64_t jour) {
  auto [y, m, d] = civil_depuis_jours(jour);
  (void)d;
  // Gives one number per month that grows by one across year ends: December 2023 gives 24287 and
  // January 2024 gives 24288.
  return y * 12 + (m - 1);
}

std::string texte(const json& record, const char* cle) {
  auto it = record.find(cle);
  // A missing or null member gives an empty string. A number is rendered through number_to_json,
  // and any other value as its JSON text.
  if (it == record.end() || it->is_null()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return number_to_json(it->get<double>()).dump();
  return it->dump();
}

double nombre(const json& record, const char* cle) {
  auto it = record.find(cle);
  // A missing member counts as 0.
  return it == record.end() ? 0 : numeric_value(*it);
}

std::optional<std::int64_t> jour_du_champ(const json& record, const char* cle) {
  auto it = record.find(cle);
  // Only a string member can give a day; jour_de then checks its shape.
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return jour_de(it->get<std::string>());
}

bool vrai(const json& record, const char* cle) {
  auto it = record.find(cle);
  if (it == record.end()) return false;
  // Only a JSON boolean counts, so a string "true" or the number 1 gives false.
  if (it->is_boolean()) return it->get<bool>();
  return false;
}

std::string trim(const std::string& s) {
  // Uses the same six blanks the provision query passes to SQLite's trim, so both sides trim names
  // alike; an all-blank string gives an empty one.
  const char* blanks = " \t\n\r\f\v";
  auto first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The real records of a table the caller may see, or nothing when it may not.
const std::vector<json>* table_vue(const std::map<std::string, std::vector<json>>& tables, const char* nom) {
  auto it = tables.find(nom);
  return it == tables.end() ? nullptr : &it->second;
}

const json& filtre_alerte() {
  // Looked up once. A rule naming a module or indicator that the catalogue lacks throws
  // logic_error on the first call.
  static const json filtre = [] {
    const auto& alerte = regle().at("alerte_stock");
    const auto* module = catalogue::find_module_by_id(alerte.at("module").get<std::string>());
    if (module) {
      for (const auto& ind : module->indicateurs)
        if (ind.libelle == alerte.at("indicateur").get<std::string>()) return ind.formule.at("filtre");
    }
    throw std::logic_error("aujourdhui.json: indicateur d'alerte introuvable");
  }();
  return filtre;
}

const json& groupe_regle(const std::string& cle) {
  for (const auto& g : regle().at("groupes"))
    if (g.at("cle") == cle) return g;
  throw std::logic_error("aujourdhui.json: groupe " + cle);
}

json groupe(const std::string& cle, json lignes) {
  const auto& g = groupe_regle(cle);
  // The group's title and empty-state text come from the rule; lignes are the lines, already
  // sorted.
  return {{"cle", cle}, {"titre", g.at("titre")}, {"vide", g.at("vide")}, {"lignes", std::move(lignes)}};
}

std::size_t rang_moment(const std::string& moment) {
  const auto& ordre = regle().at("ordre_moments");
  for (std::size_t i = 0; i < ordre.size(); ++i)
    if (ordre[i] == moment) return i;
  // A moment missing from ordre_moments ranks after every listed one.
  return ordre.size();
}

// Lines sorted by their key, then by id, whatever order the tables came in.
template <typename Cle>
struct Ligne {
  Cle cle;
  std::string id;
  json ligne;
};

template <typename Cle>
void ajouter(std::vector<Ligne<Cle>>& lignes, Cle cle, json ligne) {
  // Each line must carry a string id, otherwise at and get throw.
  std::string id = ligne.at("id").template get<std::string>();
  lignes.push_back({std::move(cle), std::move(id), std::move(ligne)});
}

template <typename Cle>
void trier(std::vector<Ligne<Cle>>& lignes) {
  std::sort(lignes.begin(), lignes.end(), [](const auto& a, const auto& b) {
    // std::sort is not stable, so the id tiebreak is what fixes the order of lines with equal
    // keys.
    if (a.cle != b.cle) return a.cle < b.cle;
    return a.id < b.id;
  });
}

template <typename Cle>
json liste(std::vector<Ligne<Cle>>& lignes) {
  // Sorts in place and moves the lines out, which leaves the vector's JSON moved-from.
  trier(lignes);
  json out = json::array();
  for (auto& l : lignes) out.push_back(std::move(l.ligne));
  return out;
}

json ligne_de(const char* table, const json& record, const std::string& titre) {
  // Builds the fields every line shares; exemple marks records flagged est_exemple.
  return {{"table", table}, {"id", texte(record, "id")}, {"titre", titre}, {"exemple", vrai(record, "est_exemple")}};
}

}  // namespace

const json& regle() {
  // Parsed on first use; a malformed embedded rule file throws from the parse.
  static const json parsed = json::parse(
      std::string_view(reinterpret_cast<const char*>(catalogue::aujourdhui_json), catalogue::aujourdhui_json_size));
  return parsed;
}

std::optional<std::int64_t> jour_de(const std::string& date) {
  // Only DD/MM/YYYY with a digit in every place passes, and the four-digit year means stoll below
  // cannot fail.
  if (date.size() != 10 || date[2] != '/' || date[5] != '/') return std::nullopt;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (date[i] < '0' || date[i] > '9') return std::nullopt;
  const unsigned d = unsigned(date[0] - '0') * 10 + unsigned(date[1] - '0');
  const unsigned m = unsigned(date[3] - '0') * 10 + unsigned(date[4] - '0');
  const std::int64_t y = std::stoll(date.substr(6, 4));
  if (m < 1 || m > 12 || d < 1) return std::nullopt;
  static const unsigned longueurs[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool bissextile = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The day is checked against the month's length: 29/02/2024 passes, while 29/02/2023 and
  // 31/04/2024 give nullopt.
  if (d > longueurs[m - 1] + (m == 2 && bissextile ? 1 : 0)) return std::nullopt;
  return jours_depuis_civil(y, m, d);
}

std::string date_de(std::int64_t jour) {
  auto [y, m, d] = civil_depuis_jours(jour);
  char buffer[16];
  // Pads day and month to two digits and the year to four, so day 0 gives 01/01/1970.
  std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04lld", d, m, static_cast<long long>(y));
  return buffer;
}

std::int64_t jour_local(std::int64_t maintenant_ms, const std::string& pays_code) {
  const std::int64_t local = maintenant_ms + std::int64_t{fiches::decalage_pays_minutes(pays_code)} * 60'000;
  // Uses floor division, so a local time just before the epoch is day -1: local -1 gives -((1 +
  // 86399999) / 86400000) = -1.
  return local >= 0 ? local / kMsParJour : -((-local + kMsParJour - 1) / kMsParJour);
}

json calculer(const std::map<std::string, std::vector<json>>& tables, std::int64_t maintenant_ms,
              const std::string& pays_code) {
  const json& r = regle();
  const std::string servi = r.at("statut_menu_servi"), terminee = r.at("statut_tache_terminee"),
                    payee = r.at("statut_facture_payee");
  const std::int64_t aujourd_hui = jour_local(maintenant_ms, pays_code);
  // Records flagged est_formation stay out of every group and out of the shopping list.
  const auto reelle = [](const json& e) { return !vrai(e, "est_formation"); };

  json groupes = json::array();
  json courses;

  // À acheter, À consommer vite, and the shopping list.
  const auto* provisions = table_vue(tables, kProvisions);
  if (provisions) {
    std::vector<Ligne<std::tuple<int, double, std::string>>> acheter;
    std::vector<Ligne<std::int64_t>> consommer;
    std::map<std::string, std::size_t> alerte_par_id;  // id -> index in `acheter` once sorted
    // Use-by dates up to this day, past ones included, go to À consommer vite.
    const std::int64_t limite_peremption = aujourd_hui + r.at("jours_peremption").get<std::int64_t>();
    for (const auto& e : *provisions) {
      if (!reelle(e)) continue;
      const double quantite = nombre(e, "quantite_stock");
      // Whether a provision is to buy is decided by the stock module's own alert indicator filter,
      // which the rule names.
      if (evaluate_condition(filtre_alerte(), e)) {
        json l = ligne_de(kProvisions, e, texte(e, "designation"));
        l["quantite"] = number_to_json(quantite);
        l["seuil"] = number_to_json(nombre(e, "seuil_alerte"));
        l["unite"] = texte(e, "unite");
        l["prix"] = number_to_json(nombre(e, "prix_unitaire"));
        l["urgent"] = quantite <= 0;
        // The key puts out-of-stock items first (0), then lower quantities, then sorts by article
        // code.
        ajouter(acheter, {quantite <= 0 ? 0 : 1, quantite, texte(e, "code_article")}, std::move(l));
      }
      if (auto peremption = jour_du_champ(e, "date_peremption"); peremption && *peremption <= limite_peremption) {
        json l = ligne_de(kProvisions, e, texte(e, "designation"));
        l["date"] = texte(e, "date_peremption");
        l["quantite"] = number_to_json(quantite);
        l["unite"] = texte(e, "unite");
        l["urgent"] = *peremption < aujourd_hui;
        ajouter(consommer, *peremption, std::move(l));
      }
    }
    // Sorted before the copy so that the shopping list below follows the same order as À acheter.
    trier(acheter);
    json g = groupe("acheter", json::array());
    for (auto& l : acheter) g["lignes"].push_back(l.ligne);
    const auto& apart = groupe_regle("acheter").at("apart");
    // À consommer vite is carried inside the acheter group as its apart member.
    g["apart"] = {{"cle", apart.at("cle")}, {"titre", apart.at("titre")}, {"lignes", liste(consommer)}};
    groupes.push_back(std::move(g));

    // The shopping list: every provision to buy, enough to go one above its threshold (at least 1), and
    // the coming week's menus that need one of them or name a provision that no longer exists.
    json lignes = json::array();
    double total = 0;
    for (const auto& l : groupes.back().at("lignes")) {
      // Buys one above the threshold, and at least 1: seuil 5 with quantite 2 gives 4, and seuil 5
      // with quantite 10 gives 1.
      const double a_acheter = std::max(1.0, l.at("seuil").get<double>() + 1 - l.at("quantite").get<double>());
      // A negative price counts as 0 in both the amount and the total.
      const double prix = std::max(0.0, l.at("prix").get<double>());
      total += a_acheter * prix;
      // Records the index of the line this provision got, so menus naming it can be attached to
      // that line.
      alerte_par_id[l.at("id").get<std::string>()] = lignes.size();
      lignes.push_back({{"id", l.at("id")}, {"titre", l.at("titre")}, {"unite", l.at("unite")},
                        {"quantite", number_to_json(a_acheter)}, {"prix", number_to_json(prix)},
                        {"montant", number_to_json(a_acheter * prix)}, {"pour", json::array()}, {"exemple", l.at("exemple")}});
    }
    json introuvables = json::array();
    if (const auto* menus = table_vue(tables, kMenus)) {
      std::vector<Ligne<std::tuple<std::int64_t, std::size_t>>> a_venir;
      const std::int64_t fin = aujourd_hui + r.at("jours_menus_courses").get<std::int64_t>();
      for (const auto& m : *menus) {
        // Served menus need nothing bought. The others count only if dated from today up to before
        // fin and given a non-blank code.
        if (!reelle(m) || texte(m, "statut") == servi) continue;
        auto jour = jour_du_champ(m, "date_repas");
        const std::string reference = trim(texte(m, "code_article"));
        if (!jour || *jour < aujourd_hui || *jour >= fin || reference.empty()) continue;
        json l = {{"id", texte(m, "id")}, {"reference", reference}, {"plat", texte(m, "plat_principal")},
                  {"date", texte(m, "date_repas")}};
        // Sorted by day, then by the meal's rank in ordre_moments.
        ajouter(a_venir, std::tuple<std::int64_t, std::size_t>{*jour, rang_moment(texte(m, "moment_repas"))}, std::move(l));
      }
      trier(a_venir);
      // A menu names a provision by its code or by its designation (its display key): the first one in
      // the table's order that answers to the name.
      std::map<std::string, const json*> par_nom;
      if (!a_venir.empty()) {
        // Built only when some menu needs a name. Code and designation share one map, and emplace
        // keeps the first provision for each name.
        for (const auto& p : *provisions) {
          if (!reelle(p)) continue;
          par_nom.emplace(trim(texte(p, "code_article")), &p);
          par_nom.emplace(trim(texte(p, "designation")), &p);
        }
      }
      for (auto& [cle, id, menu] : a_venir) {
        const std::string reference = menu.at("reference");
        auto nomme = par_nom.find(reference);
        const json* trouvee = nomme == par_nom.end() ? nullptr : nomme->second;
        json pour = {{"plat", menu.at("plat")}, {"date", menu.at("date")}};
        // A name that answers to no provision becomes an introuvables entry with the rule's title.
        if (!trouvee) {
          introuvables.push_back({{"titre", r.at("article_introuvable")}, {"reference", reference}, {"pour", pour}});
          continue;
        }
        auto it = alerte_par_id.find(texte(*trouvee, "id"));
        // A provision that is found but not to buy adds nothing, since the menu needs no purchase.
        if (it != alerte_par_id.end()) lignes[it->second]["pour"].push_back(std::move(pour));
      }
    }
    // Only set when provisions are visible, so resultat carries courses only then.
    courses = {{"lignes", std::move(lignes)}, {"introuvables", std::move(introuvables)}, {"total", number_to_json(total)}};
  }

  // À cuisiner: today's and tomorrow's menus.
  if (const auto* menus = table_vue(tables, kMenus)) {
    std::vector<Ligne<std::tuple<std::int64_t, std::size_t>>> cuisiner;
    const std::int64_t fin = aujourd_hui + r.at("jours_menus_cuisiner").get<std::int64_t>();
    // Unlike the shopping list, this group keeps served menus listed.
    for (const auto& m : *menus) {
      if (!reelle(m)) continue;
      auto jour = jour_du_champ(m, "date_repas");
      if (!jour || *jour < aujourd_hui || *jour >= fin) continue;
      json l = ligne_de(kMenus, m, texte(m, "plat_principal"));
      l["date"] = texte(m, "date_repas");
      l["moment"] = texte(m, "moment_repas");
      l["urgent"] = *jour == aujourd_hui;
      ajouter(cuisiner, std::tuple<std::int64_t, std::size_t>{*jour, rang_moment(texte(m, "moment_repas"))}, std::move(l));
    }
    groupes.push_back(groupe("cuisiner", liste(cuisiner)));
  }

  // À faire: chores due today or overdue and not done, overdue first.
  if (const auto* taches = table_vue(tables, kTaches)) {
    std::vector<Ligne<std::int64_t>> faire;
    for (const auto& t : *taches) {
      if (!reelle(t) || texte(t, "statut") == terminee) continue;
      auto jour = jour_du_champ(t, "date_prevue");
      // Future chores are skipped, and keying by day puts the oldest overdue ones first.
      if (!jour || *jour > aujourd_hui) continue;
      json l = ligne_de(kTaches, t, texte(t, "designation"));
      l["date"] = texte(t, "date_prevue");
      l["zone"] = texte(t, "zone_maison");
      l["responsable"] = texte(t, "responsable");
      l["urgent"] = *jour < aujourd_hui;
      ajouter(faire, *jour, std::move(l));
    }
    groupes.push_back(groupe("faire", liste(faire)));
  }

  // À payer: wages still owed up to this month, bills due within the week or overdue.
  const auto* personnel = table_vue(tables, kPersonnel);
  const auto* budget = table_vue(tables, kBudget);
  // The group appears when either table is visible, with a total for each part.
  if (personnel || budget) {
    std::vector<Ligne<std::tuple<std::int64_t, int>>> payer;
    double du_personnel = 0, du_factures = 0;
    if (personnel) {
      const std::int64_t ce_mois = mois_de(aujourd_hui);
      for (const auto& p : *personnel) {
        if (!reelle(p)) continue;
        const double reste = nombre(p, "reste_a_payer");
        auto jour = jour_du_champ(p, "date_paie");
        // A record is skipped when nothing is left to pay, the pay date is missing or invalid, or
        // it falls in a later month. Any day of the current month counts as due, even one still
        // ahead.
        if (reste <= 0 || !jour || mois_de(*jour) > ce_mois) continue;
        json l = ligne_de(kPersonnel, p, texte(p, "nom_complet"));
        l["detail"] = texte(p, "poste_maison");
        l["date"] = texte(p, "date_paie");
        l["montant"] = number_to_json(reste);
        l["urgent"] = *jour < aujourd_hui;
        du_personnel += reste;
        // The second key member puts wages before bills that fall due on the same day.
        ajouter(payer, std::tuple<std::int64_t, int>{*jour, 0}, std::move(l));
      }
    }
    if (budget) {
      const std::int64_t limite = aujourd_hui + r.at("jours_echeance").get<std::int64_t>();
      for (const auto& b : *budget) {
        // Keeps only records that match the rule's facture condition and are not marked paid.
        if (!reelle(b) || !evaluate_condition(r.at("facture"), b) ||
            texte(b, "statut") == payee)
          continue;
        auto jour = jour_du_champ(b, "date_echeance");
        // Keeps bills due up to jours_echeance days ahead, plus every overdue one.
        if (!jour || *jour > limite) continue;
        const double montant = nombre(b, "montant_mvt");
        json l = ligne_de(kBudget, b, texte(b, "designation"));
        l["detail"] = texte(b, "categorie_foyer");
        l["date"] = texte(b, "date_echeance");
        l["montant"] = number_to_json(montant);
        l["urgent"] = *jour < aujourd_hui;
        du_factures += montant;
        ajouter(payer, std::tuple<std::int64_t, int>{*jour, 1}, std::move(l));
      }
    }
    json g = groupe("payer", liste(payer));
    g["totaux"] = {{"personnel", number_to_json(du_personnel)},
                   {"factures", number_to_json(du_factures)},
                   {"total", number_to_json(du_personnel + du_factures)}};
    groupes.push_back(std::move(g));
  }

  // The date shown is the local day computed above, written as DD/MM/YYYY.
  json resultat = {{"date", date_de(aujourd_hui)}, {"groupes", std::move(groupes)}};
  if (!courses.is_null()) resultat["courses"] = std::move(courses);
  return resultat;
}

namespace {

// A date member as YYYYMMDD when it has the DD/MM/YYYY shape, to compare in SQL (on the few rows a flag
// chose; menus and use-by dates keep this key as an indexed column): the rows chosen by dates are a
// wider set than the rule's (an impossible date such as 31/02 passes), never a narrower one, and
// `calculer` then applies the rule itself to them.
std::string date_sql(const char* membre, const std::string& comparaison) {
  const std::string c = store::quoted_identifier(membre);
  // Reorders DD/MM/YYYY into YYYYMMDD so that string comparison follows the calendar: 05/03/2024
  // becomes 20240305.
  return "(" + c + " GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]' AND (substr(" + c + ", 7, 4) || substr(" + c +
         ", 4, 2) || substr(" + c + ", 1, 2)) " + comparaison + ")";
}

std::string cle_date(std::int64_t jour) {
  // Builds the same YYYYMMDD key from a day number, so day 0 gives 19700101.
  const std::string d = date_de(jour);
  return d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2);
}

// A flag written with each record: the literal 1 lets SQLite read the index of its 1s alone.
std::string ouverte(const char* drapeau) { return store::quoted_identifier(drapeau) + " = 1 AND "; }

}  // namespace

// Only the rows that may give a line are read, from the tables' stored columns (the members the rule
// names, its flags and date keys, written with each record: catalogue::stored_columns): a household's
// years of done chores, paid bills and served menus stay unread. Each table's condition keeps every row
// the rule could answer.
json aujourdhui(store::Store& store, const std::vector<std::string>& tables) {
  // The country code comes from the stored structure setting; it is empty when the setting is
  // missing or not an object.
  const auto structure = store::read_setting(store, store::KeyValueTable::parametres, "structure");
  std::string pays;
  if (structure && structure->is_object()) pays = texte(*structure, "paysCode");
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(store.now().time_since_epoch()).count();
  const json& r = regle();
  const std::int64_t aujourd_hui = jour_local(ms, pays);
  // Tables absent from this list are not read, so calculer finds no entry for them and builds none
  // of their groups.
  const auto voit = [&](const char* table) { return std::find(tables.begin(), tables.end(), table) != tables.end(); };
  // The columns read for each table are the ones the rule lists under champs.
  const auto champs = [&](const char* table) { return r.at("champs").at(table).get<std::vector<std::string>>(); };

  std::map<std::string, std::vector<json>> lues;
  store.read([&](store::Database& db) {
    const auto lire = [&](const char* table, const std::string& condition, const std::vector<json>& valeurs) {
      return store::select_columns(db, store::module_for_table(table), champs(table), condition, valeurs);
    };
    // Menus from today to the end of the shopping list's week (À cuisiner's two days are among them).
    const std::int64_t fin_menus =
        aujourd_hui + std::max(r.at("jours_menus_cuisiner").get<std::int64_t>(), r.at("jours_menus_courses").get<std::int64_t>());
    if (voit(kMenus)) {
      // fin_menus takes the wider of the two menu windows. With, say, 2 and 7 days, the keys run
      // from today to today+6, because BETWEEN includes both ends.
      lues[kMenus] = lire(kMenus, store::quoted_identifier(catalogue::kDateRepasColumn) + " BETWEEN ? AND ?",
                          {cle_date(aujourd_hui), cle_date(fin_menus - 1)});
    }
    if (voit(kProvisions)) {
      // To buy (the flag), to use soon, and every provision a coming menu may name.
      std::string condition = store::quoted_identifier(catalogue::kAlerteStockColumn) + " = 1 OR " +
                              store::quoted_identifier(catalogue::kPeremptionColumn) + " <= ?";
      std::vector<json> valeurs = {cle_date(aujourd_hui + r.at("jours_peremption").get<std::int64_t>())};
      json noms = json::array();
      // This uses the menus read just above, which is why menus are selected before provisions.
      if (auto it = lues.find(kMenus); it != lues.end())
        for (const auto& m : it->second) {
          const std::string reference = trim(texte(m, "code_article"));
          if (!reference.empty()) noms.push_back(reference);
        }
      if (!noms.empty()) {
        // The rule trims names of the blanks below; a name kept as something else than text is read
        // whatever it says.
        for (const char* membre : {"code_article", "designation"}) {
          const std::string c = store::quoted_identifier(membre);
          condition += " OR typeof(" + c + ") NOT IN ('text', 'null') OR trim(" + c + ", ?) IN (SELECT value FROM json_each(?))";
          valeurs.push_back(" \t\n\r\f\v");
          valeurs.push_back(noms.dump());
        }
      }
      lues[kProvisions] = lire(kProvisions, condition, valeurs);
    }
    if (voit(kTaches)) {
      // Selects open chores dated today or earlier; calculer still checks the status and date
      // itself.
      lues[kTaches] = lire(kTaches, ouverte(catalogue::kTacheOuverteColumn) + date_sql("date_prevue", "<= ?"),
                           {cle_date(aujourd_hui)});
    }
    if (voit(kPersonnel)) {
      // YYYYMM99 sorts after every day of the month: key 20240315 gives 20240399, which keeps all
      // of March and earlier months, as the month rule in calculer needs.
      lues[kPersonnel] = lire(kPersonnel, ouverte(catalogue::kSalaireDuColumn) + date_sql("date_paie", "<= ?"),
                              {cle_date(aujourd_hui).substr(0, 6) + "99"});
    }
    if (voit(kBudget)) {
      // Selects open bills due up to jours_echeance days from today.
      lues[kBudget] = lire(kBudget, ouverte(catalogue::kFactureOuverteColumn) + date_sql("date_echeance", "<= ?"),
                           {cle_date(aujourd_hui + r.at("jours_echeance").get<std::int64_t>())});
    }
    // The read's callback must return a value, but the rows are already in lues.
    return 0;
  });
  // Passing the same ms and country gives calculer the same local day that was used to pick the
  // rows.
  return calculer(lues, ms, pays);
}

}  // namespace domelia::jour
