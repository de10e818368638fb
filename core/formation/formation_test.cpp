// Evaluations through the gate, as the Training screen sends them.
#include "core/formation/formation.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/catalogue/catalogue.h"
#include "core/commandes/gate.h"
#include "core/store/test_store.h"

using namespace domelia;
using nlohmann::json;

namespace {

// Fixture that drives the core gate as the Training screen does, on a temporary store with its own
// clock.
class Training : public ::testing::Test {
 protected:
  // Each test opens a fresh store and creates an owner account whose structure names the
  // signatory; the evaluations below show that name as the learner.
  Training() : gate(commandes::core_gate(*t.store)) {
    auto opened = gate->run("creer_proprietaire",
                            {{"identifiant", "Maman"}, {"pin", "123456"}, {"structure", {{"signataireNom", "Awa Okemba"}}}}, "");
    EXPECT_TRUE(opened.ok) << opened.error;
    // The session token from the owner creation is sent with every later command.
    session = opened.value["session"];
  }
  json evaluate(const std::string& module_id, int note) {
    auto r = gate->run("enregistrer_evaluation", {{"module_id", module_id}, {"note", note}}, session);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  json progress() {
    auto r = gate->run("lire_formation", json::object(), session);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  std::string today() const { return catalogue::local_date(t.now); }
  // Advances the fixture's clock so that a second evaluation falls on another day than the first.
  void next_day() { t.advance(std::chrono::hours(24)); }

  testkit::TempStore t;
  std::unique_ptr<commandes::Gate> gate;
  std::string session;
};

}  // namespace

TEST_F(Training, PassThenFailKeepsTheBestNoteReferenceAndDates) {
  const json first = evaluate("module1", 16);
  EXPECT_EQ(first["id"], "Awa Okemba::module1");
  EXPECT_EQ(first["apprenant_id"], "Awa Okemba");
  EXPECT_EQ(first["etat"], "reussi");
  EXPECT_EQ(first["date_reussite"], today());
  EXPECT_EQ(first["date_delivrance"], today());
  EXPECT_TRUE(std::regex_match(first["reference"].get<std::string>(), std::regex("CERT-DML-MODULE1-[0-9]{4}")));

  next_day();
  const json second = evaluate("module1", 8);
  // A lower note the next day leaves the whole record unchanged: note 16, state, reference and the
  // first day's dates.
  EXPECT_EQ(second, first);
  EXPECT_EQ(progress()["progression"], json::array({first}));
}

TEST_F(Training, FailThenPassKeepsTheReferenceAndDatesTheSuccessThatDay) {
  const json first = evaluate("module3", 12);
  EXPECT_EQ(first["etat"], "en_cours");
  EXPECT_EQ(first["note"], 12);
  // A note of 12 leaves the state en_cours here, so neither date is set yet.
  EXPECT_FALSE(first.contains("date_reussite"));
  EXPECT_FALSE(first.contains("date_delivrance"));

  next_day();
  const json second = evaluate("module3", 20);
  EXPECT_EQ(second["reference"], first["reference"]);
  EXPECT_EQ(second["note"], 20);
  EXPECT_EQ(second["etat"], "reussi");
  // The dates take the day of the passing evaluation, not the day of the first one.
  EXPECT_EQ(second["date_reussite"], today());
  EXPECT_EQ(second["date_delivrance"], today());
}

TEST_F(Training, ResultsAreListedInModuleOrderForTheSessionsLearnerOnly) {
  evaluate("module4", 4);
  evaluate("module2", 0);
  // Another learner's result, as a second account would leave it.
  formation::record_evaluation(*t.store, "Paul Mabiala", "module1", 20);
  const json read = progress();
  // The read lists only the session's learner, whatever other learners the table holds.
  EXPECT_EQ(read["apprenant"], "Awa Okemba");
  ASSERT_EQ(read["progression"].size(), 2u);
  // module2 comes before module4 even though it was evaluated after it, because the order is the
  // catalogue's.
  EXPECT_EQ(read["progression"][0]["module_id"], "module2");
  EXPECT_EQ(read["progression"][1]["module_id"], "module4");
}

TEST_F(Training, BadEvaluationsAreRefusedAndStoreNothing) {
  const std::string note_message = "Argument invalide : note doit être un multiple de 4 entre 0 et 20.";
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"module_id", "module9"}, {"note", 8}}, "Module inconnu."},
      {{{"module_id", "module1"}, {"note", 10}}, note_message},
      {{{"module_id", "module1"}, {"note", 24}}, note_message},
      {{{"module_id", "module1"}, {"note", -4}}, note_message},
      {{{"module_id", "module1"}, {"note", "16"}}, note_message},
      {{{"module_id", "module1"}}, note_message},
      {{{"note", 16}}, "Argument manquant : module_id."},
  };
  // Every case must fail with its exact message and leave the table empty.
  for (const auto& [args, message] : cases) {
    auto r = gate->run("enregistrer_evaluation", args, session);
    EXPECT_FALSE(r.ok) << args.dump();
    EXPECT_EQ(r.error, message) << args.dump();
  }
  EXPECT_TRUE(progress()["progression"].empty());
  // Reading training results without a session is refused.
  EXPECT_FALSE(gate->run("lire_formation", json::object(), "").ok);
}
