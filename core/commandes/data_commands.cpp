// The data commands: records, samples, counts, journal, Structure profile and internal values. Each
// needs an unlocked session; the ones that change something need the permission the role table gives.
#include <set>

#include "core/catalogue/regles.h"
#include "core/commandes/arguments.h"
#include "core/commandes/gate.h"
#include "core/comptes/modules_autorises.h"
#include "core/fiches/fiches.h"
#include "core/fiches/lot.h"
#include "core/fiches/profil.h"
#include "core/journal/journal.h"
#include "core/samples/samples.h"
#include "core/store/module_rows.h"
#include "core/store/records.h"
#include "core/store/settings.h"

namespace domelia::commandes {

using nlohmann::json;
using roles::Permission;

namespace {

std::optional<store::Selection> selection_argument(const json& args, std::string& error) {
  auto text = text_argument(args, "selection", false, error);
  if (!text) return std::nullopt;
  if (text->empty() || *text == "toutes") return store::Selection::toutes;
  if (*text == "formation") return store::Selection::formation;
  if (*text == "reelles") return store::Selection::reelles;
  error = "Argument invalide : selection doit valoir toutes, formation ou reelles.";
  return std::nullopt;
}

std::optional<std::vector<std::string>> ids_argument(const json& args, std::string& error) {
  auto it = args.find("ids");
  if (it == args.end() || !it->is_array()) {
    error = "Argument invalide : ids doit être une liste d'identifiants.";
    return std::nullopt;
  }
  std::vector<std::string> ids;
  for (const auto& id : *it) {
    if (!id.is_string()) {
      error = "Argument invalide : chaque identifiant doit être un texte.";
      return std::nullopt;
    }
    ids.push_back(id.get<std::string>());
  }
  return ids;
}

// The records of an import: each one new (whatever id or version a file carried) and not a sample.
// Every element is checked before anything is written.
std::optional<std::vector<fiches::RecordToSave>> new_records_argument(const json& args, const std::string& table,
                                                                    bool training, std::string& error) {
  auto it = args.find("enregistrements");
  if (it == args.end() || !it->is_array()) {
    error = "Argument invalide : enregistrements doit être une liste.";
    return std::nullopt;
  }
  std::vector<fiches::RecordToSave> records;
  records.reserve(it->size());
  for (const auto& data : *it) {
    if (!data.is_object()) {
      error = "Argument invalide : chaque enregistrement doit être un objet.";
      return std::nullopt;
    }
    json record = data;
    for (const auto system : regles::champs_systeme) record.erase(std::string(system));
    record["est_exemple"] = false;
    records.push_back({table, std::move(record), training});
  }
  return records;
}

// Internal values the interface may read, and the ones it may write: the tombstone list belongs to the
// record operations alone.
const std::set<std::string> kReadableMeta = {"invitations_equipe", "tombstones_sync"};

constexpr std::int64_t kMaxJournalRows = 10000;

// An entry about a record or a table ("budget_foyer:<id>", "personnel_maison") of a module not open to
// the account is not shown to it: its details may carry what that module holds (a salary paid).
bool journal_entry_seen(const json& compte, const std::string& cible) {
  return !comptes::refus_module(compte, cible.substr(0, cible.find(':')));
}

// The two texts the journal screen shows after Verify.
std::string verification_message(const journal::Verification& v) {
  if (v.intacte) return "Chaîne SHA-256 intacte (" + std::to_string(v.total) + " entrées).";
  return "Anomalie détectée à l'index " + std::to_string(v.index.value_or(0)) + ".";
}

}  // namespace

void add_data_commands(Gate& gate, store::Store& store) {
  const auto unlocked = Requirement::unlocked();

  // lire_table {table, selection?: "toutes" | "formation" | "reelles"} -> list of records
  gate.add("lire_table", unlocked, [&store](const Call& call) {
    std::string error;
    auto table = text_argument(call.args, "table", true, error);
    auto which = table ? selection_argument(call.args, error) : std::nullopt;
    if (!which) return CommandResult::failure(error);
    return CommandResult::success(store::read_records(store, *table, *which));
  });

  // lire_enregistrement {table, id} -> the record, or null
  gate.add("lire_enregistrement", unlocked, [&store](const Call& call) {
    std::string error;
    auto table = text_argument(call.args, "table", true, error);
    auto id = table ? text_argument(call.args, "id", true, error) : std::nullopt;
    if (!id) return CommandResult::failure(error);
    auto record = store::read_record(store, *table, *id);
    return CommandResult::success(record ? *record : json());
  });

  // enregistrer {table, enregistrement, formation?} -> the stored record
  gate.add("enregistrer", Requirement::allowed(Permission::peutEcrire, "enregistrement"), [&store](const Call& call) {
    std::string error;
    auto table = text_argument(call.args, "table", true, error);
    auto training = table ? boolean_argument(call.args, "formation", error) : std::nullopt;
    if (!training) return CommandResult::failure(error);
    auto data = call.args.find("enregistrement");
    if (data == call.args.end()) return CommandResult::failure("Argument manquant : enregistrement.");
    return CommandResult::success(fiches::save_record(store, *table, *data, call.actor->identifiant, *training));
  });

  // importer_enregistrements {table, enregistrements, formation?} -> {crees, echec?: {ligne, message}}
  // One request and one transaction for a whole file; each record is its own Save record with its journal
  // entry. A failing record stops the import there and the ones before it stay.
  gate.add("importer_enregistrements", Requirement::allowed(Permission::peutEcrire, "import_csv"),
           [&store](const Call& call) {
             std::string error;
             auto table = text_argument(call.args, "table", true, error);
             auto training = table ? boolean_argument(call.args, "formation", error) : std::nullopt;
             if (!training) return CommandResult::failure(error);
             store::module_for_table(*table);  // an unknown table is refused before anything else
             auto records = new_records_argument(call.args, *table, *training, error);
             if (!records) return CommandResult::failure(error);
             auto result = fiches::save_records(store, *records, call.actor->identifiant, fiches::BatchMode::keep_earlier);
             json answer = {{"crees", result.saved.size()}};
             if (result.failure)
               answer["echec"] = {{"ligne", result.failure->index + 1}, {"message", result.failure->message}};
             return CommandResult::success(answer);
           });

  // supprimer {table, ids} -> number of ids given
  gate.add("supprimer", Requirement::allowed(Permission::peutSupprimer, "suppression"), [&store](const Call& call) {
    std::string error;
    auto table = text_argument(call.args, "table", true, error);
    auto ids = table ? ids_argument(call.args, error) : std::nullopt;
    if (!ids) return CommandResult::failure(error);
    return CommandResult::success(fiches::delete_records(store, *table, *ids, call.actor->identifiant));
  });

  // charger_exemples {} -> number created (the dashboard offers it to every writing role);
  // effacer_exemples {} -> number deleted (a settings action)
  gate.add("charger_exemples", Requirement::allowed(Permission::peutEcrire, "creation"), [&store](const Call& call) {
    // Only into the modules open to the account.
    return CommandResult::success(
        samples::load_samples(store, call.actor->identifiant, comptes::modules_autorises(call.actor->compte)));
  });
  gate.add("effacer_exemples", Requirement::allowed(Permission::peutGererParametres, "parametres"),
           [&store](const Call& call) {
             return CommandResult::success(samples::erase_samples(store, call.actor->identifiant));
           });

  // compter_enregistrements {formation?} -> {table: count} of real (or training) records
  gate.add("compter_enregistrements", unlocked, [&store](const Call& call) {
    std::string error;
    auto training = boolean_argument(call.args, "formation", error);
    if (!training) return CommandResult::failure(error);
    // The modules not open to the account are not counted at all (not even shown as zero).
    json counts = json::object();
    for (const auto& [table, n] : store::count_records(store, *training))
      if (comptes::module_autorise(call.actor->compte, table)) counts[table] = n;
    return CommandResult::success(counts);
  });

  // journal_recents {n?} -> the n latest entries (80 by default), newest first
  // -> only the entries about the modules open to the account
  gate.add("journal_recents", Requirement::allowed(Permission::peutVoirAudit, "audit"), [&store](const Call& call) {
    std::int64_t n = 80;
    if (auto it = call.args.find("n"); it != call.args.end() && !it->is_null()) {
      if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > kMaxJournalRows)
        return CommandResult::failure("Argument invalide : n doit être un entier entre 0 et 10000.");
      n = it->get<std::int64_t>();
    }
    json entries = json::array();
    for (const auto& entry : journal::latest(store, static_cast<std::size_t>(n)))
      if (journal_entry_seen(call.actor->compte, entry.cible)) entries.push_back(entry.to_json());
    return CommandResult::success(entries);
  });

  // verifier_journal {} -> {intacte, total, index?, message}
  gate.add("verifier_journal", Requirement::allowed(Permission::peutVoirAudit, "audit"), [&store](const Call&) {
    auto v = journal::verify(store);
    json result = {{"intacte", v.intacte}, {"total", v.total}, {"message", verification_message(v)}};
    if (v.index) result["index"] = *v.index;
    return CommandResult::success(result);
  });

  // lire_structure {} -> the Structure profile, or null ; enregistrer_structure {structure} -> null
  gate.add("lire_structure", unlocked, [&store](const Call&) {
    auto value = store::read_setting(store, store::KeyValueTable::parametres, "structure");
    return CommandResult::success(value ? *value : json());
  });
  gate.add("enregistrer_structure", Requirement::allowed(Permission::peutGererParametres, "parametres"),
           [&store](const Call& call) {
             auto structure = call.args.find("structure");
             if (structure == call.args.end() || !structure->is_object())
               return CommandResult::failure("Argument invalide : structure doit être un objet.");
             fiches::save_structure(store, *structure, call.actor->identifiant);
             return CommandResult::success();
           });

  // lire_meta {cle} -> the value, or null. Invitations and deletion markers are written only by the
  // team commands and the sync package.
  gate.add("lire_meta", Requirement::allowed(Permission::peutGererEquipe, "equipe"), [&store](const Call& call) {
    std::string error;
    auto key = text_argument(call.args, "cle", true, error);
    if (!key) return CommandResult::failure(error);
    if (!kReadableMeta.count(*key)) return CommandResult::failure("Clé interne inconnue.");
    auto value = store::read_setting(store, store::KeyValueTable::meta, *key);
    return CommandResult::success(value ? *value : json());
  });
}

}  // namespace domelia::commandes
