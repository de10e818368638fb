#include "core/catalogue/catalogue.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

namespace domelia::catalogue {

extern const unsigned char modules_json[];
extern const std::size_t modules_json_size;

namespace {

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
  if (m.colonnes.size() != 6) throw std::runtime_error("module " + m.id + ": six colonnes attendues");
  return m;
}

std::string two_digits(int v) {
  return std::string(1, char('0' + v / 10)) + char('0' + v % 10);
}

}  // namespace

std::vector<std::string> ModuleDefinition::indexed_keys() const {
  std::vector<std::string> keys = {"id", "cree_le", "est_exemple", "est_formation"};
  for (std::size_t i = 0; i < 4 && i < colonnes.size(); ++i) {
    if (std::find(keys.begin(), keys.end(), colonnes[i]) == keys.end()) keys.push_back(colonnes[i]);
  }
  return keys;
}

std::vector<ModuleDefinition> parse_catalogue(std::string_view json_text) {
  auto j = nlohmann::json::parse(json_text);
  std::vector<ModuleDefinition> out;
  for (const auto& m : j) out.push_back(parse_module(m));
  return out;
}

const std::vector<ModuleDefinition>& modules() {
  static const std::vector<ModuleDefinition> parsed =
      parse_catalogue(std::string_view(reinterpret_cast<const char*>(modules_json), modules_json_size));
  return parsed;
}

const ModuleDefinition* find_module_by_id(std::string_view id) {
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

bool is_module_table(std::string_view table) { return find_module_by_table(table) != nullptr; }

std::string auto_code(std::string_view prefix, std::chrono::system_clock::time_point now) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::string digits = std::to_string(ms);
  if (digits.size() > 4) digits = digits.substr(digits.size() - 4);
  return std::string(prefix) + "-" + std::to_string(local.tm_year + 1900) + "-" + digits;
}

std::string local_date(std::chrono::system_clock::time_point now) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  return two_digits(local.tm_mday) + "/" + two_digits(local.tm_mon + 1) + "/" + std::to_string(local.tm_year + 1900);
}

nlohmann::json new_record_defaults(const ModuleDefinition& module, std::chrono::system_clock::time_point now) {
  const std::string today = local_date(now);
  nlohmann::json record = nlohmann::json::object();
  for (const auto& f : module.champs) {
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
