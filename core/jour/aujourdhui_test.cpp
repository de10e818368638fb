// The household's day: the shared vectors (the phone's twin passes the same file), then the command on
// a stored household, its clock and its country.
#include "core/jour/aujourdhui.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "core/commandes/gate.h"
#include "core/comptes/comptes.h"
#include "core/security/credential.h"
#include "core/fiches/fiches.h"
#include "core/fiches/profil.h"
#include "core/store/test_store.h"

using namespace domelia;
using nlohmann::json;

namespace {

json read_vectors() {
  std::ifstream in(std::string(DOMELIA_SOURCE_DIR) + "/catalogue/vecteurs_aujourdhui.json");
  return json::parse(in);
}

std::map<std::string, std::vector<json>> tables_of(const json& tables) {
  std::map<std::string, std::vector<json>> out;
  for (const auto& [table, records] : tables.items()) out[table] = records.get<std::vector<json>>();
  return out;
}

}  // namespace

TEST(Aujourdhui, SharedVectors) {
  const json vectors = read_vectors();
  ASSERT_FALSE(vectors.at("cas").empty());
  for (const auto& c : vectors.at("cas")) {
    const json got = jour::calculer(tables_of(c.at("tables")), c.at("maintenant_ms").get<std::int64_t>(),
                                    c.at("paysCode").get<std::string>());
    if (std::getenv("DOMELIA_MONTRER_AUJOURDHUI")) std::cout << got.dump() << "\n";
    EXPECT_EQ(got, c.value("attendu", json())) << c.at("nom").get<std::string>() << "\n" << got.dump(1);
  }
}

TEST(Aujourdhui, CalendarDatesAndImpossibleOnes) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"29/02/2028", true}, {"29/02/2027", false}, {"31/04/2026", false}, {"00/01/2026", false}, {"01/13/2026", false},
      {"1/12/2026", false}, {"", false},           {"01-12-2026", false}, {"31/12/1969", true}, {"29/02/2000", true},
      {"29/02/1900", false}};
  for (const auto& [date, valid] : cases) {
    auto day = jour::jour_de(date);
    EXPECT_EQ(day.has_value(), valid) << date;
    if (day) {
      EXPECT_EQ(jour::date_de(*day), date);
    }
  }
  EXPECT_EQ(jour::jour_de("01/01/1970"), 0);
  // One millisecond before midnight in Brazzaville (UTC+1), then midnight.
  EXPECT_EQ(jour::date_de(jour::jour_local(-3'600'001, "CG")), "31/12/1969");
  EXPECT_EQ(jour::date_de(jour::jour_local(-3'600'000, "CG")), "01/01/1970");
}

namespace {

class AujourdhuiCommand : public ::testing::Test {
 protected:
  AujourdhuiCommand() : gate(commandes::core_gate(*t.store)) {
    auto opened = gate->run("creer_proprietaire",
                            {{"identifiant", "Maman"},
                             {"pin", "123456"},
                             {"structure", {{"nomOrganisme", "Famille Kabasele"}, {"paysCode", "CD"}}}},
                            "");
    EXPECT_TRUE(opened.ok) << opened.error;
    session = opened.value["session"];
  }
  void at(const char* iso_ms_note, std::int64_t ms) {
    (void)iso_ms_note;
    t.now = std::chrono::system_clock::time_point(std::chrono::milliseconds(ms));
  }
  json save(const std::string& table, json record, bool training = false) {
    return fiches::save_record(*t.store, table, std::move(record), "Maman", training);
  }
  json today() {
    auto r = gate->run("aujourdhui", json::object(), session);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  static json group(const json& answer, const std::string& cle) {
    for (const auto& g : answer.at("groupes"))
      if (g.at("cle") == cle) return g;
    return {};
  }
  static std::vector<std::string> titles(const json& g) {
    std::vector<std::string> out;
    for (const auto& l : g.at("lignes")) out.push_back(l.at("titre"));
    return out;
  }

  testkit::TempStore t;
  std::unique_ptr<commandes::Gate> gate;
  std::string session;
};

// 14/12/2026 23:00 UTC is midnight of the 15th in Kinshasa (UTC+1), 23:00 of the 14th in Abidjan.
constexpr std::int64_t kMinuitKinshasa = 1797289200000;

}  // namespace

TEST_F(AujourdhuiCommand, AStoredHouseholdAtMidnightInItsCountry) {
  save("taches_menage", {{"designation", "Repassage"}, {"date_prevue", "15/12/2026"}, {"statut", "À faire"}});
  save("taches_menage", {{"designation", "Exercice"}, {"date_prevue", "01/12/2026"}, {"statut", "À faire"}}, true);
  save("provisions_stocks", {{"code_article", "ART-RIZ"}, {"designation", "Riz"}, {"unite", "Sac"}, {"quantite_stock", 0},
                             {"seuil_alerte", 1}, {"prix_unitaire", 17500}, {"statut", "Disponible"}});
  save("menus_repas", {{"plat_principal", "Saka-saka"}, {"date_repas", "16/12/2026"}, {"code_article", "ART-RIZ"},
                       {"moment_repas", "Dîner"}, {"statut", "Planifié"}});
  save("budget_foyer", {{"designation", "Eau"}, {"type_mouvement", "Sortie"}, {"montant_mvt", 18000},
                        {"date_echeance", "22/12/2026"}, {"statut", "À payer"}});

  at("2026-12-14T22:59:59.999Z", kMinuitKinshasa - 1);
  json before = today();
  EXPECT_EQ(before.at("date"), "14/12/2026");
  EXPECT_TRUE(group(before, "faire").at("lignes").empty()) << "the chore is tomorrow's; the training one never counts";
  EXPECT_TRUE(group(before, "payer").at("lignes").empty()) << "due in 8 days";
  EXPECT_TRUE(group(before, "cuisiner").at("lignes").empty());

  at("2026-12-14T23:00:00.000Z", kMinuitKinshasa);
  json after = today();
  EXPECT_EQ(after.at("date"), "15/12/2026");
  EXPECT_EQ(titles(group(after, "faire")), std::vector<std::string>{"Repassage"});
  EXPECT_EQ(titles(group(after, "payer")), std::vector<std::string>{"Eau"});
  EXPECT_EQ(group(after, "payer").at("totaux").at("total"), 18000);
  EXPECT_EQ(titles(group(after, "cuisiner")), std::vector<std::string>{"Saka-saka"});
  EXPECT_EQ(titles(group(after, "acheter")), std::vector<std::string>{"Riz"});
  const json& course = after.at("courses").at("lignes").at(0);
  EXPECT_EQ(course.at("quantite"), 2);
  EXPECT_EQ(course.at("montant"), 35000);
  EXPECT_EQ(course.at("pour"), json::parse(R"([{"plat":"Saka-saka","date":"16/12/2026"}])"));

  // The group order and texts the card shows.
  std::vector<std::string> order;
  for (const auto& g : after.at("groupes")) order.push_back(g.at("titre").get<std::string>() + " / " + g.at("vide").get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"À acheter / Rien à acheter.", "À cuisiner / Aucun repas prévu.",
                                             "À faire / Rien à faire.", "À payer / Rien à payer."}));

  // The same instant in Abidjan (UTC+0) is still the 14th.
  fiches::save_structure(*t.store, {{"nomOrganisme", "Famille Kouassi"}, {"paysCode", "CI"}}, "Maman");
  EXPECT_EQ(today().at("date"), "14/12/2026");
}

TEST_F(AujourdhuiCommand, SamplesAreMarkedAndALockedWindowIsRefused) {
  auto loaded = gate->run("charger_exemples", json::object(), session);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  at("2026-11-29T09:00:00Z", 1795942800000);
  json answer = today();
  const json acheter = group(answer, "acheter");  // kept: the loop below must not walk a temporary
  ASSERT_FALSE(acheter.at("lignes").empty());
  for (const auto& l : acheter.at("lignes")) EXPECT_EQ(l.at("exemple"), true);

  auto refused = gate->run("aujourdhui", json::object(), "");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, commandes::kLockedMessage);
}

// An account limited to some modules never receives the groups of the others, nor their sums.
TEST_F(AujourdhuiCommand, ARestrictedAccountSeesOnlyTheGroupsOfItsModules) {
  save("taches_menage", {{"designation", "Repassage"}, {"date_prevue", "01/12/2026"}, {"statut", "À faire"}});
  save("budget_foyer", {{"designation", "Loyer"}, {"type_mouvement", "Sortie"}, {"montant_mvt", 250000},
                        {"date_echeance", "10/12/2026"}, {"statut", "À payer"}});
  const std::string sel = security::new_salt();
  const json awa = {{"id", "c-awa"},        {"identifiant", "awa"},    {"role", "operateur"},
                    {"actif", true},        {"nom_complet", "Awa"},    {"sel_hex", sel},
                    {"pin_hash_hex", security::credential_hash("864200", sel).value},
                    {"modules", {"module1", "module2", "module3"}}};
  t.store->write([&](store::Database& db) { comptes::write_account(db, awa); });
  const auto opened = gate->run("deverrouiller", {{"identifiant", "awa"}, {"pin", "864200"}}, "");
  ASSERT_TRUE(opened.ok) << opened.error;
  at("2026-12-15T08:00:00Z", kMinuitKinshasa + 8 * 3600 * 1000);

  const auto seen = gate->run("aujourdhui", json::object(), opened.value["session"]);
  ASSERT_TRUE(seen.ok) << seen.error;
  EXPECT_EQ(titles(group(seen.value, "faire")), std::vector<std::string>{"Repassage"});
  EXPECT_TRUE(group(seen.value, "payer").is_null()) << seen.value.dump();
  EXPECT_EQ(seen.value.dump().find("Loyer"), std::string::npos);
  EXPECT_EQ(titles(group(today(), "payer")), std::vector<std::string>{"Loyer"}) << "the owner sees every module";
}
