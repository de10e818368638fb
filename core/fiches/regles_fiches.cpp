/*
 * Derives fields a save rewrites. statut_stock reads the quantity and threshold to choose an
 * automatic stock status. jour_semaine names the weekday of date_repas using the catalogue's own
 * option texts. appliquer_regles picks the rule by table and writes a result only when it is
 * non-empty, so the record otherwise keeps what it had.
 */
#include "core/fiches/regles_fiches.h"

#include <algorithm>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/formulas.h"
#include "core/catalogue/regles.h"
#include "core/fiches/calendrier.h"

namespace domelia::fiches {

using nlohmann::json;
namespace r = regles::fiches;

namespace {

std::string texte(const json& record, const char* cle) {
  auto it = record.find(cle);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Missing, null or a whitespace-only string count as empty. Any non-string value, such as the
// number 0, is a value.
bool vide(const json& record, const char* cle) {
  auto it = record.find(cle);
  if (it == record.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  const auto& t = it->get_ref<const std::string&>();
  return t.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

std::string statut_stock(const json& record) {
  if (!record.is_object() || vide(record, "quantite_stock")) return {};
  const auto statut = record.find("statut");
  std::string actuel;
  // A missing or null status is compared as "". A non-text status stops the rule.
  if (statut != record.end() && !statut->is_null()) {
    if (!statut->is_string()) return {};
    actuel = statut->get<std::string>();
  }
  const auto& automatiques = r::statuts_stock_automatiques;
  // A status outside the automatic list was chosen by the user and is kept.
  if (std::find(automatiques.begin(), automatiques.end(), actuel) == automatiques.end()) return {};
  const double quantite = catalogue::numeric_value(record.at("quantite_stock"));
  // A missing threshold counts as 0.
  const double seuil = record.contains("seuil_alerte") ? catalogue::numeric_value(record.at("seuil_alerte")) : 0;
  // With a threshold of 2: quantity 0 gives épuisé, 2 gives bas (the threshold is inclusive), and
  // 9 gives disponible.
  if (quantite <= 0) return std::string(r::stock_epuise);
  if (quantite <= seuil) return std::string(r::stock_bas);
  return std::string(r::stock_disponible);
}

std::string jour_semaine(const json& record) {
  if (!record.is_object()) return {};
  const auto jour = lire_jour(texte(record, "date_repas"));
  if (!jour) return {};
  // The names are read once from the catalogue and cached. They are empty when menus_repas has no
  // jour_semaine field.
  static const std::vector<std::string> noms = [] {
    const auto* menus = catalogue::find_module_by_table("menus_repas");
    for (const auto& champ : menus->champs) {
      if (champ.cle == "jour_semaine") return champ.options;
    }
    return std::vector<std::string>{};
  }();
  const auto indice = static_cast<std::size_t>(jour_de_semaine(*jour));
  // Index 0 is Monday, matching the order of the catalogue options. An index outside the list
  // gives "".
  return indice < noms.size() ? noms[indice] : std::string();
}

void appliquer_regles(const std::string& table, json& record) {
  if (table == "provisions_stocks") {
    if (auto statut = statut_stock(record); !statut.empty()) record["statut"] = statut;
  } else if (table == "menus_repas") {
    if (auto jour = jour_semaine(record); !jour.empty()) record["jour_semaine"] = jour;
  }
}

}  // namespace domelia::fiches
