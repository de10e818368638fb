// The rules a save applies to a record: a provision's status, a menu's day, a chore's next occurrence.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "core/commandes/gate.h"
#include "core/comptes/comptes.h"
#include "core/fiches/calendrier.h"
#include "core/fiches/fiches.h"
#include "core/fiches/recurrence.h"
#include "core/fiches/regles_fiches.h"
#include "core/journal/journal.h"
#include "core/store/records.h"
#include "core/store/test_store.h"
#include "core/wifi/ecritures.h"

using namespace domelia;
using nlohmann::json;

namespace {

json vecteurs() {
  // Reads the shared vectors file from the source tree; json::parse throws if the file cannot be
  // parsed.
  std::ifstream in(std::string(DOMELIA_SOURCE_DIR) + "/catalogue/vecteurs_regles_fiches.json");
  return json::parse(in);
}

fiches::Jour jour(const std::string& texte) {
  auto j = fiches::lire_jour(texte);
  // An unreadable date records a failure but still returns a default Jour, so the loop goes on to
  // the other cases.
  EXPECT_TRUE(j) << texte;
  return j.value_or(fiches::Jour{});
}

}  // namespace

TEST(ReglesFiches, StockStatusFollowsTheSharedCases) {
  const json v = vecteurs();
  for (const auto& c : v.at("statut_stock")) {
    json fiche = c.at("fiche");
    fiches::appliquer_regles("provisions_stocks", fiche);
    // A missing status reads as "", which is how a case expects "no automatic status".
    EXPECT_EQ(fiche.value("statut", json("")), c.at("statut")) << c.at("nom");
  }
}

TEST(ReglesFiches, MenuDayFollowsTheSharedCases) {
  const json v = vecteurs();
  for (const auto& c : v.at("jour_semaine")) {
    // "Mercredi" is set first, so a case expecting "" shows that the entered day was left
    // untouched.
    json menu = {{"date_repas", c.at("date_repas")}, {"jour_semaine", "Mercredi"}};
    fiches::appliquer_regles("menus_repas", menu);
    const std::string attendu = c.at("jour");
    EXPECT_EQ(menu["jour_semaine"], attendu.empty() ? "Mercredi" : attendu) << c.at("date_repas");
  }
  json autre = {{"quantite_stock", 0}, {"date_repas", "14/12/2026"}};
  // This record carries fields used by both rules, yet taches_menage applies neither.
  fiches::appliquer_regles("taches_menage", autre);
  EXPECT_EQ(autre, json({{"quantite_stock", 0}, {"date_repas", "14/12/2026"}})) << "other tables are left alone";
}

TEST(ReglesFiches, TodayIsTheHouseholdsDay) {
  // 14/12/2026 23:30 UTC: already the 15th in Brazzaville and Kinshasa, still the 14th in Dakar.
  const std::chrono::system_clock::time_point instant{std::chrono::milliseconds(1797291000000)};
  EXPECT_EQ(fiches::ecrire_jour(fiches::jour_a_decalage(instant, fiches::decalage_pays_minutes("CG"))), "15/12/2026");
  EXPECT_EQ(fiches::ecrire_jour(fiches::jour_a_decalage(instant, fiches::decalage_pays_minutes("CD"))), "15/12/2026");
  EXPECT_EQ(fiches::ecrire_jour(fiches::jour_a_decalage(instant, fiches::decalage_pays_minutes("SN"))), "14/12/2026");
  // An unknown or empty code falls back to the same offset as "CG".
  EXPECT_EQ(fiches::decalage_pays_minutes("XX"), fiches::decalage_pays_minutes("CG")) << "an unknown code: the default country";
  EXPECT_EQ(fiches::decalage_pays_minutes(""), fiches::decalage_pays_minutes("CG"));
}

TEST(ReglesFiches, NextPlannedDate) {
  struct Cas {
    const char* frequence;
    const char* prevue;
    const char* aujourdhui;
    const char* attendu;  // "" : no next occurrence
  };
  const Cas cas[] = {
      // Monthly: the same day, or the month's last day; counted from the planned date, not step by step.
      {"Mensuelle", "31/01/2027", "31/01/2027", "28/02/2027"},
      {"Mensuelle", "31/01/2028", "31/01/2028", "29/02/2028"},
      {"Mensuelle", "29/02/2028", "29/02/2028", "29/03/2028"},
      {"Mensuelle", "31/01/2027", "28/02/2027", "31/03/2027"},
      {"Mensuelle", "31/01/2027", "01/03/2027", "31/03/2027"},
      {"Mensuelle", "30/11/2026", "30/12/2026", "30/01/2027"},
      {"Mensuelle", "15/03/2020", "14/12/2026", "15/12/2026"},
      {"Mensuelle", "20/12/2026", "14/12/2026", "20/01/2027"},
      // Weekly, across the year's end, overdue.
      {"Hebdomadaire", "28/12/2026", "28/12/2026", "04/01/2027"},
      {"Hebdomadaire", "24/12/2026", "31/12/2026", "07/01/2027"},
      {"Hebdomadaire", "29/02/2028", "01/03/2028", "07/03/2028"},
      // Daily: an overdue chore done today comes back tomorrow; one done ahead, the day after its date.
      {"Quotidienne", "10/12/2026", "14/12/2026", "15/12/2026"},
      {"Quotidienne", "31/12/2026", "31/12/2026", "01/01/2027"},
      {"Quotidienne", "28/02/2028", "28/02/2028", "29/02/2028"},
      {"Quotidienne", "20/12/2026", "14/12/2026", "21/12/2026"},
      // Twice a week: Monday +3, Thursday +4, and so on; Wednesday/Saturday; a Sunday moves to Thursday.
      {"2 fois / semaine", "14/12/2026", "14/12/2026", "17/12/2026"},
      {"2 fois / semaine", "17/12/2026", "17/12/2026", "21/12/2026"},
      {"2 fois / semaine", "16/12/2026", "16/12/2026", "19/12/2026"},
      {"2 fois / semaine", "19/12/2026", "19/12/2026", "23/12/2026"},
      {"2 fois / semaine", "20/12/2026", "20/12/2026", "24/12/2026"},
      {"2 fois / semaine", "07/12/2026", "15/12/2026", "17/12/2026"},
      {"2 fois / semaine", "05/01/2026", "14/12/2026", "17/12/2026"},
      {"2 fois / semaine", "31/12/2026", "31/12/2026", "04/01/2027"},
      // Never.
      {"Ponctuelle", "14/12/2026", "14/12/2026", ""},
      {"", "14/12/2026", "14/12/2026", ""},
      {"quotidienne", "14/12/2026", "14/12/2026", ""},
  };
  // Among the cases, 31/01 with today 28/02 gives 31/03 and not 28/03: months count from the
  // planned date. The lowercase "quotidienne" gives nothing because cadence_de matches exactly.
  for (const auto& c : cas) {
    auto suivante = fiches::prochaine_date(fiches::cadence_de(c.frequence), jour(c.prevue), jour(c.aujourdhui));
    EXPECT_EQ(suivante ? fiches::ecrire_jour(*suivante) : "", c.attendu) << c.frequence << " " << c.prevue << " / " << c.aujourdhui;
  }
  // Twice a week over a month: the gaps alternate 3 and 4.
  auto d = jour("14/12/2026");
  for (int i = 0; i < 8; ++i) {
    // Each step is taken with today equal to the last date, so the chain runs Monday 14/12,
    // Thursday 17/12, Monday 21/12, and so on.
    auto n = *fiches::prochaine_date(fiches::Cadence::deux_fois_semaine, d, d);
    EXPECT_EQ(fiches::numero_jour(n) - fiches::numero_jour(d), i % 2 == 0 ? 3 : 4) << fiches::ecrire_jour(d);
    d = n;
  }
}

namespace {

// The household on the PC, an operator's phone, and a clock at 14/12/2026 23:30 UTC.
struct Menage : ::testing::Test {
  // The fixed clock is set before the owner is created. "maman" owns the household and `session`
  // is hers. "awa" is an operator written directly into the accounts, for the phone writes.
  void ouvrir(const std::string& pays) {
    t.now = std::chrono::system_clock::time_point{std::chrono::milliseconds(1797291000000)};
    gate = commandes::core_gate(*t.store);
    auto owner = gate->run("creer_proprietaire",
                           {{"identifiant", "maman"}, {"pin", "246810"}, {"structure", {{"paysCode", pays}}}}, "");
    ASSERT_TRUE(owner.ok) << owner.error;
    session = owner.value["session"];
    t.store->write([&](store::Database& db) {
      comptes::write_account(db, {{"id", "id-awa"}, {"identifiant", "awa"}, {"nom_complet", "Awa"}, {"role", "operateur"},
                                  {"sel_hex", "00ff"}, {"pin_hash_hex", "aa"}, {"actif", true}, {"premier_acces", false}});
    });
  }
  // Window saves run as the owner's session; `formation` marks a training save.
  json fenetre(const json& fiche, bool formation = false) {
    auto r = gate->run("enregistrer", {{"table", "taches_menage"}, {"enregistrement", fiche}, {"formation", formation}}, session);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  // The same op_uuid is put in the mutation and in its record. Sending an op_uuid a second time
  // replays the earlier write.
  void telephone(const std::string& op, const json& fiche) {
    json record = fiche;
    record["op_uuid"] = op;
    json m = {{"op_uuid", op}, {"type", "upsert"}, {"table", "taches_menage"}, {"utilisateur", "awa"}, {"record", record}};
    auto r = gate->run_system(wifi::kAppliquerEcrituresAppareils, {{"mutations", json::array({m})}});
    ASSERT_TRUE(r.ok) << r.error;
    // run_system must refuse none of the mutations.
    EXPECT_EQ(r.value["refusees"], 0);
  }
  std::vector<json> suivantes() {
    std::vector<json> out;
    // Every stored chore except c1 is an occurrence made by a completion.
    for (auto& r : store::read_records(*t.store, "taches_menage", store::Selection::toutes)) {
      if (r["id"] != "c1") out.push_back(r);
    }
    return out;
  }
  std::size_t creations() {
    std::size_t n = 0;
    // Counts chore creations among the latest 1000 journal entries.
    for (auto& e : journal::latest(*t.store, 1000)) n += e.action == "CREATION" && e.cible.rfind("taches_menage:", 0) == 0;
    return n;
  }

  testkit::TempStore t;
  std::unique_ptr<commandes::Gate> gate;
  std::string session;
};

// The id is always "c1", so every case derives the same next id. 10/12/2026 is a Thursday.
json tache(const std::string& frequence, const std::string& statut, const std::string& prevue = "10/12/2026") {
  return {{"id", "c1"}, {"reference_tache", "TAC-2026-0001"}, {"date_prevue", prevue}, {"zone_maison", "Cour & Terrasse"},
          {"designation", "Balayer la cour"}, {"frequence", frequence}, {"priorite", "Haute"}, {"responsable", "Awa"},
          {"quantite", 20}, {"statut", statut}, {"observations", "Sous les manguiers"}};
}

}  // namespace

// Each case: how the chore reaches "Terminé", then what else arrives; how many next occurrences stand.
TEST_F(Menage, ADoneChoreRepeatsExactlyOnce) {
  enum class Chemin { fenetre, telephone, formation };
  struct Cas {
    const char* nom;
    const char* pays;
    const char* frequence;
    Chemin chemin;
    bool cree_terminee;  // the chore is created already done (no stored status before)
    std::function<void(Menage&)> ensuite;
    std::size_t attendues;
    const char* date;  // of the one next occurrence
  };
  const auto rien = [](Menage&) {};
  // At 23:30 UTC on 14/12, it is already 15/12 in CG, so a daily chore comes back on 16/12; in SN
  // it is still 14/12, giving 15/12. Weekly from 10/12 gives 17/12. Twice a week from Thursday
  // 10/12 goes +4 to 14/12 and then +3 to 17/12. Monthly gives 10/01/2027.
  const Cas cas[] = {
      {"daily, window, past midnight in Brazzaville", "CG", "Quotidienne", Chemin::fenetre, false, rien, 1, "16/12/2026"},
      {"daily, window, before midnight in Dakar", "SN", "Quotidienne", Chemin::fenetre, false, rien, 1, "15/12/2026"},
      {"weekly, phone", "CG", "Hebdomadaire", Chemin::telephone, false, rien, 1, "17/12/2026"},
      {"twice a week, phone", "CG", "2 fois / semaine", Chemin::telephone, false, rien, 1, "17/12/2026"},
      {"monthly, window", "CG", "Mensuelle", Chemin::fenetre, false, rien, 1, "10/01/2027"},
      {"created done", "CG", "Quotidienne", Chemin::fenetre, true, rien, 1, "16/12/2026"},
      {"one-off", "CG", "Ponctuelle", Chemin::fenetre, false, rien, 0, ""},
      {"one-off, phone", "CG", "Ponctuelle", Chemin::telephone, false, rien, 0, ""},
      {"training", "CG", "Quotidienne", Chemin::formation, false, rien, 0, ""},
      {"phone write pulled again", "CG", "Quotidienne", Chemin::telephone, false,
       [](Menage& m) { m.telephone("op-termine", tache("Quotidienne", "Terminé")); }, 1, "16/12/2026"},
      {"phone write pulled again after a later edit", "CG", "Quotidienne", Chemin::telephone, false,
       [](Menage& m) {
         // The chore is reopened by the window, then the phone's done write arrives again under
         // its old op_uuid; there is still one occurrence.
         m.fenetre(tache("Quotidienne", "À faire"));
         m.telephone("op-termine", tache("Quotidienne", "Terminé"));
       },
       1, "16/12/2026"},
      {"done chore edited", "CG", "Quotidienne", Chemin::fenetre, false,
       [](Menage& m) {
         json f = tache("Quotidienne", "Terminé");
         f["observations"] = "Et le trottoir";
         m.fenetre(f);
       },
       1, "16/12/2026"},
      {"done chore's planned date corrected", "CG", "Quotidienne", Chemin::telephone, false,
       [](Menage& m) { m.fenetre(tache("Quotidienne", "Terminé", "11/12/2026")); }, 1, "16/12/2026"},
      {"arrives twice: phone then window", "CG", "Quotidienne", Chemin::telephone, false,
       [](Menage& m) { m.fenetre(tache("Quotidienne", "Terminé")); }, 1, "16/12/2026"},
      {"arrives twice: reopened, then done again the next day", "CG", "Quotidienne", Chemin::fenetre, false,
       [](Menage& m) {
         m.telephone("op-rouvre", tache("Quotidienne", "En cours"));
         // A day later the phone completes it again. The derived id matches the occurrence made
         // earlier, so nothing new is created and the date stays 16/12.
         m.t.advance(std::chrono::hours(24));
         m.telephone("op-refait", tache("Quotidienne", "Terminé"));
       },
       1, "16/12/2026"},
      {"next one deleted, chore reopened and done again", "CG", "Quotidienne", Chemin::fenetre, false,
       [](Menage& m) {
         std::vector<std::string> ids;
         for (auto& s : m.suivantes()) ids.push_back(s["id"]);
         // Deleting the occurrence leaves a tombstone for its derived id, which blocks the
         // occurrence when the chore is completed again.
         ASSERT_TRUE(m.gate->run("supprimer", {{"table", "taches_menage"}, {"ids", ids}}, m.session).ok);
         m.fenetre(tache("Quotidienne", "À faire"));
         m.fenetre(tache("Quotidienne", "Terminé"));
       },
       0, ""},
      {"no planned date", "CG", "Quotidienne", Chemin::fenetre, false, rien, 0, ""},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Gate and store are released before their folder is wiped and reopened, so each case starts
    // from an empty household.
    gate.reset();
    t.store.reset();
    std::filesystem::remove_all(t.folder);
    std::filesystem::create_directories(t.folder);
    t.reopen();
    ouvrir(c.pays);
    // Only the "no planned date" case is recognised by its name; it uses an empty date.
    const std::string prevue = std::string(c.nom) == "no planned date" ? "" : "10/12/2026";
    const bool formation = c.chemin == Chemin::formation;
    // Unless the case creates the chore done, c1 is first saved open, so the save below is the
    // transition.
    if (!c.cree_terminee) fenetre(tache(c.frequence, "À faire", prevue), formation);
    // Counted after that first save, so only what the completion creates is measured.
    const std::size_t avant = creations();
    if (c.chemin == Chemin::telephone) {
      telephone("op-termine", tache(c.frequence, "Terminé", prevue));
    } else {
      fenetre(tache(c.frequence, "Terminé", prevue), formation);
    }
    const std::size_t faites = suivantes().size();
    c.ensuite(*this);
    const auto restantes = suivantes();
    ASSERT_EQ(restantes.size(), c.attendues);
    if (c.attendues == 0) {
      // Among the cases expecting none, only "next one deleted" had made one before its follow-up
      // ran.
      EXPECT_EQ(faites, std::string(c.nom).rfind("next one deleted", 0) == 0 ? 1u : 0u);
      continue;
    }
    const json& n = restantes[0];
    EXPECT_EQ(n["date_prevue"], c.date);
    EXPECT_EQ(n["statut"], "À faire") << "the first open status";
    for (const char* cle : {"zone_maison", "designation", "responsable", "frequence", "priorite", "quantite"})
      EXPECT_EQ(n[cle], tache(c.frequence, "")[cle]) << cle;
    EXPECT_EQ(n["version_enregistrement"], 1);
    EXPECT_EQ(n["est_formation"], false);
    EXPECT_NE(n["reference_tache"], "TAC-2026-0001");
    // The id comes from c1 and the original planned date, even in the case where the date was
    // later corrected.
    EXPECT_EQ(n["id"], fiches::identifiant_suivant("c1", "10/12/2026"));
    // When the chore is created done, that save journals c1's own creation as well as the
    // occurrence's: two entries in all.
    EXPECT_EQ(creations(), avant + 1 + (c.cree_terminee ? 1 : 0)) << "journalled once";
    auto derniere = journal::latest(*t.store, 20);
    bool trouvee = false;
    for (auto& e : derniere) {
      if (e.action == "CREATION" && e.cible == "taches_menage:" + n["id"].get<std::string>()) {
        trouvee = true;
        // A phone save is made in awa's name; a window save in the owner's.
        EXPECT_EQ(e.utilisateur, c.chemin == Chemin::telephone ? "awa" : "maman") << "in the name of who finished the chore";
      }
    }
    EXPECT_TRUE(trouvee);
  }
}

// Saves by every path apply the record rules; a restore keeps the files as they were.
TEST_F(Menage, ProvisionStatusAndMenuDayOnEveryPath) {
  ouvrir("CG");
  // All provisions use threshold 2.
  auto provision = [](const std::string& id, const std::string& designation, int quantite, const std::string& statut) {
    return json{{"id", id}, {"designation", designation}, {"quantite_stock", quantite}, {"seuil_alerte", 2}, {"statut", statut}};
  };
  auto r = gate->run("enregistrer", {{"table", "provisions_stocks"}, {"enregistrement", provision("p1", "Riz", 0, "Disponible")}}, session);
  ASSERT_TRUE(r.ok) << r.error;
  // "Disponible" is automatic, so quantity 0 replaces it with "Épuisé".
  EXPECT_EQ(r.value["statut"], "Épuisé");
  r = gate->run("importer_enregistrements",
                {{"table", "provisions_stocks"}, {"enregistrements", {provision("p2", "Huile", 2, ""), provision("p3", "Sel", 0, "À racheter")}}},
                session);
  ASSERT_TRUE(r.ok) << r.error;
  // An import makes new records (ids of its own): found by their designation.
  std::map<std::string, json> importees;
  for (auto& p : store::read_records(*t.store, "provisions_stocks", store::Selection::toutes)) importees[p["designation"]] = p["statut"];
  // Huile at 2, equal to the threshold, becomes "Stock bas". Sel keeps "À racheter", a status the
  // user chose, even at 0.
  EXPECT_EQ(importees, (std::map<std::string, json>{{"Riz", "Épuisé"}, {"Huile", "Stock bas"}, {"Sel", "À racheter"}}));
  json m = {{"op_uuid", "op-p1"}, {"type", "upsert"}, {"table", "provisions_stocks"}, {"utilisateur", "awa"},
            {"record", {{"id", "p1"}, {"op_uuid", "op-p1"}, {"quantite_stock", 9}}}};
  // The phone sends only the new quantity. It is merged over the stored "Épuisé" record, and 9 > 2
  // gives "Disponible".
  ASSERT_TRUE(gate->run_system(wifi::kAppliquerEcrituresAppareils, {{"mutations", json::array({m})}}).ok);
  auto p1 = store::read_record(*t.store, "provisions_stocks", "p1");
  ASSERT_TRUE(p1);
  EXPECT_EQ((*p1)["statut"], "Disponible") << "from a phone";

  r = gate->run("enregistrer",
                {{"table", "menus_repas"}, {"enregistrement", {{"id", "m1"}, {"date_repas", "20/12/2026"}, {"jour_semaine", "Lundi"}}}},
                session);
  ASSERT_TRUE(r.ok) << r.error;
  // 20/12/2026 is a Sunday, so the entered "Lundi" is replaced.
  EXPECT_EQ(r.value["jour_semaine"], "Dimanche");
  r = gate->run("enregistrer",
                {{"table", "menus_repas"}, {"enregistrement", {{"id", "m2"}, {"date_repas", ""}, {"jour_semaine", "Lundi"}}}},
                session);
  // An empty date cannot be read, so jour_semaine gives "" and the entered day is kept.
  EXPECT_EQ(r.value["jour_semaine"], "Lundi") << "without a date the day stays as entered";
}
