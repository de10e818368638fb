// The training course: the learner's results and one evaluation. The learner is always the account of
// the session (its full name), never a name the interface sends.
#include "core/catalogue/catalogue.h"
#include "core/commandes/arguments.h"
#include "core/commandes/gate.h"
#include "core/formation/formation.h"

namespace domelia::commandes {

using nlohmann::json;

namespace {

std::string learner_of(const Actor& actor) {
  auto name = actor.compte.find("nom_complet");
  if (name != actor.compte.end() && name->is_string() && !name->get<std::string>().empty()) return name->get<std::string>();
  return actor.identifiant;
}

}  // namespace

void add_formation_commands(Gate& gate, store::Store& store) {

  // lire_formation {} -> {apprenant, progression: [Training progress record]}
  gate.add("lire_formation", Requirement::unlocked(), [&store](const Call& call) {
    const std::string learner = learner_of(*call.actor);
    json records = json::array();
    for (auto& r : formation::read_progress(store, learner)) records.push_back(std::move(r));
    return CommandResult::success(json{{"apprenant", learner}, {"progression", records}});
  });

  // enregistrer_evaluation {module_id, note} -> the Training progress record as stored
  gate.add("enregistrer_evaluation", Requirement::unlocked(), [&store](const Call& call) {
    std::string error;
    auto module_id = text_argument(call.args, "module_id", true, error);
    if (!module_id) return CommandResult::failure(error);
    if (!catalogue::find_module_by_id(*module_id)) return CommandResult::failure("Module inconnu.");
    auto note = call.args.find("note");
    const int max = formation::kPointsPerAnswer * formation::kQuestions;
    if (note == call.args.end() || !note->is_number_integer() || note->get<std::int64_t>() < 0 ||
        note->get<std::int64_t>() > max || note->get<std::int64_t>() % formation::kPointsPerAnswer != 0)
      return CommandResult::failure("Argument invalide : note doit être un multiple de 4 entre 0 et 20.");
    return CommandResult::success(
        formation::record_evaluation(store, learner_of(*call.actor), *module_id, note->get<int>()));
  });
}

}  // namespace domelia::commandes
