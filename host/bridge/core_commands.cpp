#include "host/bridge/core_commands.h"

#include <set>

#include "core/journal/journal.h"
#include "core/samples/samples.h"
#include "core/store/records.h"
#include "core/store/settings.h"

namespace domelia::bridge {

using nlohmann::json;

namespace {

// Who is acting, as the journal and tombstones name them.
struct Acteur {
  std::string identifiant;
};

using DataCommand = std::function<CommandResult(const json& args, const Acteur& acteur)>;

// Placeholder for the session and role check: accounts and sessions do not exist yet, so every caller
// acts as the owner ("proprietaire", the name the journal uses when there is no account). The real check
// replaces this function and nothing else.
std::optional<std::string> check_session_pass_through(const std::string& /*command*/, Acteur& acteur) {
  acteur.identifiant = "proprietaire";
  return std::nullopt;
}

// The one road of every data command: access check, argument shape, and no exception past this point.
CommandResult run_data_command(const std::string& name, const json& args, const DataCommand& command) {
  Acteur acteur;
  if (auto refusal = check_session_pass_through(name, acteur)) return CommandResult::failure(*refusal);
  if (!args.is_object()) return CommandResult::failure("Les arguments de la commande doivent être un objet.");
  try {
    return command(args, acteur);
  } catch (const store::StoreError& e) {
    return CommandResult::failure(e.what());
  } catch (const std::exception&) {
    return CommandResult::failure("Erreur interne : l'opération n'a pas été effectuée.");
  }
}

std::optional<bool> boolean_argument(const json& args, const std::string& key, std::string& error) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return false;
  if (!it->is_boolean()) {
    error = "Argument invalide : " + key + " doit être vrai ou faux.";
    return std::nullopt;
  }
  return it->get<bool>();
}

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

// Internal values the interface may read, and the ones it may write: the tombstone list belongs to the
// record operations alone.
const std::set<std::string> kReadableMeta = {"invitations_equipe", "tombstones_sync"};
const std::set<std::string> kWritableMeta = {"invitations_equipe"};

constexpr std::int64_t kMaxJournalRows = 10000;

void add(CommandRegistry& registry, const std::string& name, DataCommand command) {
  registry.add("local", name, [name, command = std::move(command)](const json& args) {
    return run_data_command(name, args, command);
  });
}

}  // namespace

void register_core_commands(CommandRegistry& registry, store::Store& store) {
  // lire_table {table, selection?: "toutes" | "formation" | "reelles"} -> list of records
  add(registry, "lire_table", [&store](const json& args, const Acteur&) {
    std::string error;
    auto table = text_argument(args, "table", true, error);
    auto which = table ? selection_argument(args, error) : std::nullopt;
    if (!which) return CommandResult::failure(error);
    return CommandResult::success(store::read_records(store, *table, *which));
  });

  // lire_enregistrement {table, id} -> the record, or null
  add(registry, "lire_enregistrement", [&store](const json& args, const Acteur&) {
    std::string error;
    auto table = text_argument(args, "table", true, error);
    auto id = table ? text_argument(args, "id", true, error) : std::nullopt;
    if (!id) return CommandResult::failure(error);
    auto record = store::read_record(store, *table, *id);
    return CommandResult::success(record ? *record : json());
  });

  // enregistrer {table, enregistrement, formation?} -> the stored record
  add(registry, "enregistrer", [&store](const json& args, const Acteur& acteur) {
    std::string error;
    auto table = text_argument(args, "table", true, error);
    auto training = table ? boolean_argument(args, "formation", error) : std::nullopt;
    if (!training) return CommandResult::failure(error);
    auto data = args.find("enregistrement");
    if (data == args.end()) return CommandResult::failure("Argument manquant : enregistrement.");
    return CommandResult::success(store::save_record(store, *table, *data, acteur.identifiant, *training));
  });

  // supprimer {table, ids} -> number of ids given
  add(registry, "supprimer", [&store](const json& args, const Acteur& acteur) {
    std::string error;
    auto table = text_argument(args, "table", true, error);
    auto ids = table ? ids_argument(args, error) : std::nullopt;
    if (!ids) return CommandResult::failure(error);
    return CommandResult::success(store::delete_records(store, *table, *ids, acteur.identifiant));
  });

  // charger_exemples {} -> number created ; effacer_exemples {} -> number deleted
  add(registry, "charger_exemples", [&store](const json&, const Acteur& acteur) {
    return CommandResult::success(samples::load_samples(store, acteur.identifiant));
  });
  add(registry, "effacer_exemples", [&store](const json&, const Acteur& acteur) {
    return CommandResult::success(samples::erase_samples(store, acteur.identifiant));
  });

  // compter_enregistrements {formation?} -> {table: count} of real (or training) records
  add(registry, "compter_enregistrements", [&store](const json& args, const Acteur&) {
    std::string error;
    auto training = boolean_argument(args, "formation", error);
    if (!training) return CommandResult::failure(error);
    return CommandResult::success(store::count_records(store, *training));
  });

  // journal_recents {n?} -> the n latest entries (80 by default), newest first
  add(registry, "journal_recents", [&store](const json& args, const Acteur&) {
    std::int64_t n = 80;
    if (auto it = args.find("n"); it != args.end() && !it->is_null()) {
      if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > kMaxJournalRows)
        return CommandResult::failure("Argument invalide : n doit être un entier entre 0 et 10000.");
      n = it->get<std::int64_t>();
    }
    json entries = json::array();
    for (const auto& entry : journal::latest(store, static_cast<std::size_t>(n))) entries.push_back(entry.to_json());
    return CommandResult::success(entries);
  });

  // verifier_journal {} -> {intacte, total, index?}
  add(registry, "verifier_journal", [&store](const json&, const Acteur&) {
    auto v = journal::verify(store);
    json result = {{"intacte", v.intacte}, {"total", v.total}};
    if (v.index) result["index"] = *v.index;
    return CommandResult::success(result);
  });

  // lire_structure {} -> the Structure profile, or null ; enregistrer_structure {structure} -> null
  add(registry, "lire_structure", [&store](const json&, const Acteur&) {
    auto value = store::read_setting(store, store::KeyValueTable::parametres, "structure");
    return CommandResult::success(value ? *value : json());
  });
  add(registry, "enregistrer_structure", [&store](const json& args, const Acteur& acteur) {
    auto structure = args.find("structure");
    if (structure == args.end() || !structure->is_object())
      return CommandResult::failure("Argument invalide : structure doit être un objet.");
    store::save_structure(store, *structure, acteur.identifiant);
    return CommandResult::success();
  });

  // lire_meta {cle} -> the value, or null ; ecrire_meta {cle, valeur} -> null
  add(registry, "lire_meta", [&store](const json& args, const Acteur&) {
    std::string error;
    auto key = text_argument(args, "cle", true, error);
    if (!key) return CommandResult::failure(error);
    if (!kReadableMeta.count(*key)) return CommandResult::failure("Clé interne inconnue.");
    auto value = store::read_setting(store, store::KeyValueTable::meta, *key);
    return CommandResult::success(value ? *value : json());
  });
  add(registry, "ecrire_meta", [&store](const json& args, const Acteur&) {
    std::string error;
    auto key = text_argument(args, "cle", true, error);
    if (!key) return CommandResult::failure(error);
    if (!kWritableMeta.count(*key)) return CommandResult::failure("Cette clé interne ne peut pas être modifiée.");
    auto value = args.find("valeur");
    if (value == args.end() || !value->is_array())
      return CommandResult::failure("Argument invalide : valeur doit être une liste.");
    store::write_setting(store, store::KeyValueTable::meta, *key, *value);
    return CommandResult::success();
  });
}

}  // namespace domelia::bridge
