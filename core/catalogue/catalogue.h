#pragma once
// The module catalogue: the five module definitions, declared once in catalogue/modules.json and
// compiled into the program. Everything generic (store schema, samples, checks on table names) reads it.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace domelia::catalogue {

struct FieldDefinition {
  std::string cle;
  std::string libelle;
  std::string type;  // texte, textarea, select, statut, entier, montant, calcule, date, reference
  bool obligatoire = false;
  bool court = false;
  nlohmann::json generateur;  // `auto`: null, {"type":"code","prefixe":..} or {"type":"aujourdhui"}
  std::vector<std::string> options;
  nlohmann::json calcule;  // formula for computed fields, else null
  std::string reference;   // table pointed to by a reference field
};

struct Indicator {
  std::string libelle;
  bool est_montant = false;
  nlohmann::json formule;
};

struct ModuleDefinition {
  std::string id;
  std::string nom;
  std::string nom_court;
  std::string icone;
  std::string table;
  std::string objet_central;
  std::vector<FieldDefinition> champs;
  std::vector<std::string> colonnes;  // exactly six
  std::string tri_colonne;
  std::string tri_sens;
  std::vector<Indicator> indicateurs;
  nlohmann::json documents;
  std::vector<nlohmann::json> exemples;

  // id, cree_le, est_exemple, est_formation, then the first four columns without repeats.
  std::vector<std::string> indexed_keys() const;
};

// The five modules in their fixed order. Parsed once; a malformed embedded catalogue is a build fault
// and stops the program at start.
const std::vector<ModuleDefinition>& modules();

const ModuleDefinition* find_module_by_id(std::string_view id);
const ModuleDefinition* find_module_by_table(std::string_view table);
const std::vector<std::string>& module_tables();
bool is_module_table(std::string_view table);

// Initial values of a new record: generator, today for a date, first option, else "".
nlohmann::json new_record_defaults(const ModuleDefinition& module, std::chrono::system_clock::time_point now);

// The local calendar date of `now` as DD/MM/YYYY.
std::string local_date(std::chrono::system_clock::time_point now);

// Prefix-YYYY-NNNN where NNNN are the last four digits of the millisecond clock.
std::string auto_code(std::string_view prefix, std::chrono::system_clock::time_point now);

// A column a module table keeps beside the record, so that a reader can choose rows without opening
// the documents, worked out at every write: a copy of the member `cle`; or, when `condition` is set, 1
// or 0 as the record meets it (indexed: only its 1s); or, when `date` names a member, that member's
// DD/MM/YYYY date as YYYYMMDD text, to compare and index (null for anything else).
struct StoredColumn {
  std::string cle;
  nlohmann::json condition;
  std::string date;
};

// The columns of a module table besides `donnees`, `id` first: its indexed keys, the members the
// household's day reads (catalogue/aujourdhui.json `champs`), then the day's flags and date keys.
const std::vector<StoredColumn>& stored_columns(const ModuleDefinition& module);
// The day's columns: the stock-alert flag (the condition of the indicator `alerte_stock` names),
// provisions' use-by and menus' dates as keys, chores not done, wages still owed, bills not paid.
inline constexpr const char* kAlerteStockColumn = "regle_alerte_stock";
inline constexpr const char* kPeremptionColumn = "regle_peremption";
inline constexpr const char* kDateRepasColumn = "regle_date_repas";
inline constexpr const char* kTacheOuverteColumn = "regle_tache_ouverte";
inline constexpr const char* kSalaireDuColumn = "regle_salaire_du";
inline constexpr const char* kFactureOuverteColumn = "regle_facture_ouverte";
// YYYYMMDD of a DD/MM/YYYY text (digits where digits go), else nothing: the order of the keys is the
// order of the dates.
std::optional<std::string> date_key(const nlohmann::json& value);
// Every table's stored columns as one text: a store whose columns were written under another text
// writes them again from the records.
const std::string& stored_columns_signature();

// Parses a catalogue text (exposed for tests).
std::vector<ModuleDefinition> parse_catalogue(std::string_view json_text);

}  // namespace domelia::catalogue
