/*
 * Parses the catalogue text linked into the program into module definitions, once, and serves
 * lookups by id and by table from that cached list. From the same list and the day file it builds
 * each table's stored columns: plain copies of members, condition flags and date keys. It also
 * builds one signature text of all those columns. The first call to `all_stored_columns` calls
 * `modules()`, so the catalogue is always parsed before the columns are built; both results live
 * in function-local statics and never change afterwards. New-record defaults come from each
 * field's generator, its options or an empty text.
 */
#include "core/catalogue/catalogue.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <stdexcept>

namespace domelia::catalogue {

extern const unsigned char modules_json[];
extern const std::size_t modules_json_size;
extern const unsigned char aujourdhui_json[];
extern const std::size_t aujourdhui_json_size;

namespace {

// `cle`, `libelle` and `type` are read with `at`, so a field lacking one throws a JSON
// out_of_range error. The other members fall back to false, null, an empty list or an empty text.
// The catalogue key `auto` lands in `generateur`.
FieldDefinition parse_field(const nlohmann::json& j) {
  FieldDefinition f;
  f.cle = j.at("cle").get<std::string>();
  f.libelle = j.at("libelle").get<std::string>();
  f.type = j.at("type").get<std::string>();
  f.obligatoire = j.value("obligatoire", false);
  f.court = j.value("court", false);
  f.generateur = j.value("auto", nlohmann::json());
  f.options = j.value("options", std::vector<std::string>{});
  f.calcule = j.value("calcule", nlohmann::json());
  f.reference = j.value("reference", std::string());
  return f;
}

// Every key here is read with `at`, so any absent one aborts the parse. Each indicator's formula
// is kept as raw JSON; `evaluate_indicators` and the stock-alert column read it later.
ModuleDefinition parse_module(const nlohmann::json& j) {
  ModuleDefinition m;
  m.id = j.at("id").get<std::string>();
  m.nom = j.at("nom").get<std::string>();
  m.nom_court = j.at("nomCourt").get<std::string>();
  m.icone = j.at("icone").get<std::string>();
  m.table = j.at("table").get<std::string>();
  m.objet_central = j.at("objetCentral").get<std::string>();
  for (const auto& f : j.at("champs")) m.champs.push_back(parse_field(f));
  m.colonnes = j.at("colonnes").get<std::vector<std::string>>();
  m.tri_colonne = j.at("triDefaut").at("colonne").get<std::string>();
  m.tri_sens = j.at("triDefaut").at("sens").get<std::string>();
  for (const auto& i : j.at("indicateurs")) {
    m.indicateurs.push_back({i.at("libelle").get<std::string>(), i.value("estMontant", false), i.at("formule")});
  }
  m.documents = j.at("documents");
  for (const auto& e : j.at("exemples")) m.exemples.push_back(e);
  // This check runs after the whole module has parsed, so a missing key is reported before a wrong
  // column count.
  if (m.colonnes.size() != 6) throw std::runtime_error("module " + m.id + ": six colonnes attendues");
  return m;
}

// Meant for 0 to 99: 7 gives "07" and 24 gives "24".
std::string two_digits(int v) {
  return std::string(1, char('0' + v / 10)) + char('0' + v % 10);
}

}  // namespace

std::vector<std::string> ModuleDefinition::indexed_keys() const {
  std::vector<std::string> keys = {"id", "cree_le", "est_exemple", "est_formation"};
  // A column already in the list is skipped. A module whose first columns repeat `id` or `cree_le`
  // therefore gets fewer than eight keys. For module1 the four appended keys are code_article,
  // designation, categorie and quantite_stock.
  for (std::size_t i = 0; i < 4 && i < colonnes.size(); ++i) {
    if (std::find(keys.begin(), keys.end(), colonnes[i]) == keys.end()) keys.push_back(colonnes[i]);
  }
  return keys;
}

namespace {

// All modules that name the same table append to one list, because `out[m.table]` creates the
// entry on first use and returns it afterwards.
std::map<std::string, std::vector<StoredColumn>> build_stored_columns() {
  const auto day = nlohmann::json::parse(
      std::string_view(reinterpret_cast<const char*>(aujourdhui_json), aujourdhui_json_size));
  const auto& alert = day.at("alerte_stock");
  std::map<std::string, std::vector<StoredColumn>> out;
  for (const auto& m : modules()) {
    auto& columns = out[m.table];
    std::vector<std::string> keys = m.indexed_keys();
    // A table that the day file's `champs` does not mention keeps only its indexed keys. Listed
    // members that are already indexed are not added twice.
    if (auto it = day.at("champs").find(m.table); it != day.at("champs").end()) {
      for (const auto& k : *it) {
        const auto key = k.get<std::string>();
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
      }
    }
    for (const auto& key : keys) columns.push_back({key, nullptr, ""});
    // A flag column carries a condition and no date member. The condition is moved in, so each
    // call consumes its argument.
    const auto flag = [&](const char* cle, nlohmann::json condition) { columns.push_back({cle, std::move(condition), ""}); };
    if (m.table == "menus_repas") columns.push_back({kDateRepasColumn, nullptr, "date_repas"});
    if (m.table == "taches_menage")
      flag(kTacheOuverteColumn, {{"different", nlohmann::json::array({"statut", day.at("statut_tache_terminee")})}});
    if (m.table == "personnel_maison")
      flag(kSalaireDuColumn, {{"non", {{"inferieurOuEgal", nlohmann::json::array({"reste_a_payer", 0})}}}});
    if (m.table == "budget_foyer")
      flag(kFactureOuverteColumn, {{"different", nlohmann::json::array({"statut", day.at("statut_facture_payee")})}});
    if (m.table == "provisions_stocks") columns.push_back({kPeremptionColumn, nullptr, "date_peremption"});
    // Only the module that the day file's `alerte_stock` names gets this column. Its condition is
    // the `filtre` of the named indicator, and `at` throws if that indicator has no filter.
    if (m.id == alert.at("module").get<std::string>()) {
      // Returns the first indicator whose label matches, or null if none does.
      const auto* indicator = [&]() -> const Indicator* {
        for (const auto& i : m.indicateurs)
          if (i.libelle == alert.at("indicateur").get<std::string>()) return &i;
        return nullptr;
      }();
      if (!indicator) throw std::runtime_error("aujourdhui.json: indicateur d'alerte introuvable");
      flag(kAlerteStockColumn, indicator->formule.at("filtre"));
    }
  }
  return out;
}

const std::map<std::string, std::vector<StoredColumn>>& all_stored_columns() {
  // Built on the first call; a throw from the builder leaves it unbuilt, so the next call builds
  // it again.
  static const auto built = build_stored_columns();
  return built;
}

}  // namespace

const std::vector<StoredColumn>& stored_columns(const ModuleDefinition& module) {
  // `at` throws std::out_of_range for a table that no catalogue module names.
  return all_stored_columns().at(module.table);
}

// "24/11/2026" gives "20261124". "4/11/2026", "2026-11-24" and any non-text value give nothing.
// Only the shape is checked, so "99/99/2026" gives "20269999".
std::optional<std::string> date_key(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& d = value.get_ref<const std::string&>();
  if (d.size() != 10 || d[2] != '/' || d[5] != '/') return std::nullopt;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (d[i] < '0' || d[i] > '9') return std::nullopt;
  return d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2);
}

const std::string& stored_columns_signature() {
  // Each column becomes a [cle, condition, date] triple under its table. The std::map keeps tables
  // in sorted order, so the same catalogue and day file always produce the same text. Changing a
  // key, a condition or a day value changes it.
  static const std::string text = [] {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [table, columns] : all_stored_columns())
      for (const auto& c : columns) j[table].push_back({c.cle, c.condition, c.date});
    return j.dump();
  }();
  return text;
}

std::vector<ModuleDefinition> parse_catalogue(std::string_view json_text) {
  auto j = nlohmann::json::parse(json_text);
  std::vector<ModuleDefinition> out;
  // Each element of the top-level value becomes one module. Parse errors and module errors
  // propagate to the caller unchanged.
  for (const auto& m : j) out.push_back(parse_module(m));
  return out;
}

const std::vector<ModuleDefinition>& modules() {
  // Parsed on first use. If the text is malformed, the first caller receives the exception.
  static const std::vector<ModuleDefinition> parsed =
      parse_catalogue(std::string_view(reinterpret_cast<const char*>(modules_json), modules_json_size));
  return parsed;
}

const ModuleDefinition* find_module_by_id(std::string_view id) {
  // A linear scan that returns the first match. Pointers stay valid for the program's life because
  // the static vector is never modified.
  for (const auto& m : modules())
    if (m.id == id) return &m;
  return nullptr;
}

const ModuleDefinition* find_module_by_table(std::string_view table) {
  for (const auto& m : modules())
    if (m.table == table) return &m;
  return nullptr;
}

const std::vector<std::string>& module_tables() {
  static const std::vector<std::string> tables = [] {
    std::vector<std::string> t;
    for (const auto& m : modules()) t.push_back(m.table);
    return t;
  }();
  return tables;
}

// Requires an exact table name, so any text with something appended is rejected.
bool is_module_table(std::string_view table) { return find_module_by_table(table) != nullptr; }

// For prefix "ART", local year 2026 and a millisecond count ending in 0321, the result is
// "ART-2026-0321". The digits are taken as text, so leading zeros stay.
std::string auto_code(std::string_view prefix, std::chrono::system_clock::time_point now) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  // localtime_r converts in the process's local time zone into the caller's own `tm`, so no shared
  // buffer is touched.
  localtime_r(&seconds, &local);
  std::string digits = std::to_string(ms);
  if (digits.size() > 4) digits = digits.substr(digits.size() - 4);
  return std::string(prefix) + "-" + std::to_string(local.tm_year + 1900) + "-" + digits;
}

std::string local_date(std::chrono::system_clock::time_point now) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // `tm_mon` counts from 0 and `tm_year` from 1900. A local 24 November 2026 therefore gives
  // "24/11/2026".
  return two_digits(local.tm_mday) + "/" + two_digits(local.tm_mon + 1) + "/" + std::to_string(local.tm_year + 1900);
}

nlohmann::json new_record_defaults(const ModuleDefinition& module, std::chrono::system_clock::time_point now) {
  const std::string today = local_date(now);
  nlohmann::json record = nlohmann::json::object();
  // Every field receives a key, including computed ones, which start as "" until they are
  // recomputed.
  for (const auto& f : module.champs) {
    // A null or non-object generator yields an empty kind, so the field falls through to the
    // options or "" branches.
    const auto kind = f.generateur.is_object() ? f.generateur.value("type", std::string()) : std::string();
    if (kind == "code") {
      record[f.cle] = auto_code(f.generateur.value("prefixe", std::string()), now);
    } else if (kind == "aujourdhui") {  // a date without it (an expiry, a due date) starts empty
      record[f.cle] = today;
    } else if ((f.type == "select" || f.type == "statut") && !f.options.empty()) {
      record[f.cle] = f.options.front();
    } else {
      record[f.cle] = "";
    }
  }
  return record;
}

}  // namespace domelia::catalogue
