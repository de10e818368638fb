// The household's day: the shared vectors (the phone's twin passes the same file), then the command on
// a stored household, its clock and its country.
#include "core/jour/aujourdhui.h"

#include <cstdlib>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "core/commandes/gate.h"
#include "core/comptes/comptes.h"
#include "core/security/credential.h"
#include "core/fiches/fiches.h"
#include "core/catalogue/formulas.h"
#include "core/fiches/lot.h"
#include "core/fiches/profil.h"
#include "core/fiches/restauration.h"
#include "core/samples/samples.h"
#include "core/store/module_rows.h"
#include "core/store/raw_sql.h"
#include "core/store/records.h"
#include "core/store/settings.h"
#include "core/store/test_store.h"
#include "core/sync/paquet.h"

using namespace domelia;
using nlohmann::json;

namespace {

// Reads the vector file that the phone's twin also passes, from the source tree named by
// DOMELIA_SOURCE_DIR at build time; a missing or malformed file makes json::parse throw, so the
// cases cannot silently come out empty.
json read_vectors() {
  std::ifstream in(std::string(DOMELIA_SOURCE_DIR) + "/catalogue/vecteurs_aujourdhui.json");
  return json::parse(in);
}

// Turns a case's JSON object of table name to record array into the map calculer takes; a table
// whose value is not an array throws in get.
std::map<std::string, std::vector<json>> tables_of(const json& tables) {
  std::map<std::string, std::vector<json>> out;
  for (const auto& [table, records] : tables.items()) out[table] = records.get<std::vector<json>>();
  return out;
}

}  // namespace

TEST(Aujourdhui, SharedVectors) {
  const json vectors = read_vectors();
  // Guards against a vector file with no cases, which would let the loop below pass without
  // checking anything.
  ASSERT_FALSE(vectors.at("cas").empty());
  for (const auto& c : vectors.at("cas")) {
    const json got = jour::calculer(tables_of(c.at("tables")), c.at("maintenant_ms").get<std::int64_t>(),
                                    c.at("paysCode").get<std::string>());
    // Setting DOMELIA_MONTRER_AUJOURDHUI prints each computed answer on one line, so a new case's
    // expected value can be read off.
    if (std::getenv("DOMELIA_MONTRER_AUJOURDHUI")) std::cout << got.dump() << "\n";
    // A case without "attendu" expects null, not an empty object.
    EXPECT_EQ(got, c.value("attendu", json())) << c.at("nom").get<std::string>() << "\n" << got.dump(1);
  }
}

TEST(Aujourdhui, CalendarDatesAndImpossibleOnes) {
  // The cases cover the leap rules (2028 and 2000 are leap years, 2027 is not, and 1900 is not
  // because it is a century not divisible by 400), day 0, month 13, an unpadded day, the empty
  // string, a wrong separator, and a day before 1970 that must give a negative count.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"29/02/2028", true}, {"29/02/2027", false}, {"31/04/2026", false}, {"00/01/2026", false}, {"01/13/2026", false},
      {"1/12/2026", false}, {"", false},           {"01-12-2026", false}, {"31/12/1969", true}, {"29/02/2000", true},
      {"29/02/1900", false}};
  // Each valid date must come back unchanged from date_de, so date_de has to zero-pad day and
  // month to keep the DD/MM/YYYY width.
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
  // The gate is built over t.store, which works because t is declared before gate and members are
  // initialised in declaration order. The owner account is created with an empty session, and its
  // country CD sets the fixture's day.
  AujourdhuiCommand() : gate(commandes::core_gate(*t.store)) {
    auto opened = gate->run("creer_proprietaire",
                            {{"identifiant", "Maman"},
                             {"pin", "123456"},
                             {"structure", {{"nomOrganisme", "Famille Kabasele"}, {"paysCode", "CD"}}}},
                            "");
    EXPECT_TRUE(opened.ok) << opened.error;
    // The session token is kept so today() runs as the owner, who sees every module.
    session = opened.value["session"];
  }
  // The ISO note only labels the instant at the call site; the TempStore clock is what the store
  // reads as now.
  void at(const char* iso_ms_note, std::int64_t ms) {
    (void)iso_ms_note;
    t.now = std::chrono::system_clock::time_point(std::chrono::milliseconds(ms));
  }
  // Saves through the normal write path as "Maman", so the stored columns are filled as in use;
  // `training` marks the record as a training one.
  json save(const std::string& table, json record, bool training = false) {
    return fiches::save_record(*t.store, table, std::move(record), "Maman", training);
  }
  // Returns the command's value even after a failure, which is only recorded by EXPECT.
  json today() {
    auto r = gate->run("aujourdhui", json::object(), session);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  // Gives null when no group has key `cle`, which lets a caller tell an absent group from an empty
  // one.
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
  // A chore due on the 15th: it shows only once the local day has turned.
  save("taches_menage", {{"designation", "Repassage"}, {"date_prevue", "15/12/2026"}, {"statut", "À faire"}});
  // An overdue training chore, which must stay out of "faire" on both days.
  save("taches_menage", {{"designation", "Exercice"}, {"date_prevue", "01/12/2026"}, {"statut", "À faire"}}, true);
  // Rice with stock 0 under a threshold of 1 at 17500 each, so it is on the shopping list.
  save("provisions_stocks", {{"code_article", "ART-RIZ"}, {"designation", "Riz"}, {"unite", "Sac"}, {"quantite_stock", 0},
                             {"seuil_alerte", 1}, {"prix_unitaire", 17500}, {"statut", "Disponible"}});
  // A dinner on the 16th that uses ART-RIZ, so the rice course line names this meal in "pour".
  save("menus_repas", {{"plat_principal", "Saka-saka"}, {"date_repas", "16/12/2026"}, {"code_article", "ART-RIZ"},
                       {"moment_repas", "Dîner"}, {"statut", "Planifié"}});
  // Due on the 22nd: 8 days away on the 14th and not shown, 7 days away on the 15th and shown.
  save("budget_foyer", {{"designation", "Eau"}, {"type_mouvement", "Sortie"}, {"montant_mvt", 18000},
                        {"date_echeance", "22/12/2026"}, {"statut", "À payer"}});

  // One millisecond before local midnight in Kinshasa, the day is still the 14th.
  at("2026-12-14T22:59:59.999Z", kMinuitKinshasa - 1);
  json before = today();
  EXPECT_EQ(before.at("date"), "14/12/2026");
  EXPECT_TRUE(group(before, "faire").at("lignes").empty()) << "the chore is tomorrow's; the training one never counts";
  EXPECT_TRUE(group(before, "payer").at("lignes").empty()) << "due in 8 days";
  // On the 14th the dinner on the 16th is two days off and not yet in "cuisiner"; on the 15th it
  // is.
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
  // The amount is quantity times unit price: 2 × 17500 = 35000.
  EXPECT_EQ(course.at("quantite"), 2);
  EXPECT_EQ(course.at("montant"), 35000);
  EXPECT_EQ(course.at("pour"), json::parse(R"([{"plat":"Saka-saka","date":"16/12/2026"}])"));

  // The group order and texts the card shows.
  std::vector<std::string> order;
  // Each group is rendered as "titre / vide" so that the order and both texts are checked in one
  // comparison.
  for (const auto& g : after.at("groupes")) order.push_back(g.at("titre").get<std::string>() + " / " + g.at("vide").get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"À acheter / Rien à acheter.", "À cuisiner / Aucun repas prévu.",
                                             "À faire / Rien à faire.", "À payer / Rien à payer."}));

  // The same instant in Abidjan (UTC+0) is still the 14th.
  fiches::save_structure(*t.store, {{"nomOrganisme", "Famille Kouassi"}, {"paysCode", "CI"}}, "Maman");
  EXPECT_EQ(today().at("date"), "14/12/2026");
}

TEST_F(AujourdhuiCommand, SamplesAreMarkedAndALockedWindowIsRefused) {
  // Loads the sample household into the store through the gate with the owner's session.
  auto loaded = gate->run("charger_exemples", json::object(), session);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  at("2026-11-29T09:00:00Z", 1795942800000);
  json answer = today();
  const json acheter = group(answer, "acheter");  // kept: the loop below must not walk a temporary
  ASSERT_FALSE(acheter.at("lignes").empty());
  // Every shopping line that comes from the samples must carry exemple: true.
  for (const auto& l : acheter.at("lignes")) EXPECT_EQ(l.at("exemple"), true);

  // Without a session the command is refused with the locked-window message and computes nothing.
  auto refused = gate->run("aujourdhui", json::object(), "");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, commandes::kLockedMessage);
}

// An account limited to some modules never receives the groups of the others, nor their sums.
TEST_F(AujourdhuiCommand, ARestrictedAccountSeesOnlyTheGroupsOfItsModules) {
  save("taches_menage", {{"designation", "Repassage"}, {"date_prevue", "01/12/2026"}, {"statut", "À faire"}});
  save("budget_foyer", {{"designation", "Loyer"}, {"type_mouvement", "Sortie"}, {"montant_mvt", 250000},
                        {"date_echeance", "10/12/2026"}, {"statut", "À payer"}});
  // The account is written straight into the database with a fresh salt and the hash of its PIN,
  // and is limited to three modules.
  const std::string sel = security::new_salt();
  const json awa = {{"id", "c-awa"},        {"identifiant", "awa"},    {"role", "operateur"},
                    {"actif", true},        {"nom_complet", "Awa"},    {"sel_hex", sel},
                    {"pin_hash_hex", security::credential_hash("864200", sel).value},
                    {"modules", {"module1", "module2", "module3"}}};
  t.store->write([&](store::Database& db) { comptes::write_account(db, awa); });
  // Unlocking with the matching PIN opens a session for that account alone.
  const auto opened = gate->run("deverrouiller", {{"identifiant", "awa"}, {"pin", "864200"}}, "");
  ASSERT_TRUE(opened.ok) << opened.error;
  // 08:00 UTC on the 15th is 09:00 in Kinshasa, so the local day is still the 15th.
  at("2026-12-15T08:00:00Z", kMinuitKinshasa + 8 * 3600 * 1000);

  const auto seen = gate->run("aujourdhui", json::object(), opened.value["session"]);
  ASSERT_TRUE(seen.ok) << seen.error;
  EXPECT_EQ(titles(group(seen.value, "faire")), std::vector<std::string>{"Repassage"});
  // For a module outside the account, the whole group is absent (null), not present with empty
  // lines.
  EXPECT_TRUE(group(seen.value, "payer").is_null()) << seen.value.dump();
  // "Loyer" must appear nowhere in the answer, including totals and the shopping list, not only in
  // the missing group.
  EXPECT_EQ(seen.value.dump().find("Loyer"), std::string::npos);
  EXPECT_EQ(titles(group(today(), "payer")), std::vector<std::string>{"Loyer"}) << "the owner sees every module";
}

// The command reads only the rows that may give a line, from columns each write keeps beside the record.
// Whatever the choice of rows, the answer must be the rule's own over the whole tables.
namespace {

// Writes the records as raw rows in one write transaction, each into its table's module, without
// going through save_record.
void put_household(store::Store& store, const json& tables) {
  store.write([&](store::Database& db) {
    for (const auto& [table, records] : tables.items())
      for (const auto& r : records) store::put_row(db, store::module_for_table(table), r);
  });
}

// The stored Structure holds only paysCode, which is the only member the day reads from it.
void set_country(store::Store& store, const std::string& pays) {
  store::write_setting(store, store::KeyValueTable::parametres, "structure", {{"paysCode", pays}});
}

// Every stored column that does not say what its record says, as "table id column".
std::vector<std::string> columns_disagreeing(store::Store& store) {
  std::vector<std::string> out;
  store.read([&](store::Database& db) {
    for (const auto& module : catalogue::modules()) {
      const auto& columns = catalogue::stored_columns(module);
      std::string sql = "SELECT donnees";
      for (const auto& c : columns) sql += ", " + store::quoted_identifier(c.cle);
      auto query = db.prepare(sql + " FROM " + store::quoted_identifier(module.table));
      while (query.step()) {
        const json record = json::parse(query.text(0));
        for (std::size_t i = 0; i < columns.size(); ++i) {
          const auto& c = columns[i];
          const json member = record.value(c.cle, json());
          json expected;
          // A date column keeps only the shape of the date, not its calendar validity.
          // "16/12/2026" becomes "20261216", "31/02/2026" still becomes "20260231", and
          // "1/12/2026" has 9 characters and becomes null.
          if (!c.date.empty()) {
            // DD/MM/YYYY as YYYYMMDD; anything else, nothing.
            const json d = record.value(c.date, json());
            const std::string t = d.is_string() ? d.get<std::string>() : "";
            bool shaped = t.size() == 10;
            for (std::size_t k = 0; shaped && k < 10; ++k)
              shaped = k == 2 || k == 5 ? t[k] == '/' : t[k] >= '0' && t[k] <= '9';
            expected = shaped ? json(t.substr(6, 4) + t.substr(3, 2) + t.substr(0, 2)) : json();
          } else if (!c.condition.is_null()) expected = catalogue::evaluate_condition(c.condition, record) ? 1 : 0;
          else if (c.cle == "est_exemple" || c.cle == "est_formation") expected = member == true ? 1 : 0;
          else if (member.is_boolean()) expected = member.get<bool>() ? 1 : 0;
          else if (member.is_structured()) expected = member.dump();
          else expected = member;
          if (query.value(int(i + 1)) != expected)
            out.push_back(module.table + " " + record.value("id", "") + " " + c.cle);
        }
      }
    }
    // The read lambda must return a value; the results go into `out`, which it captures.
    return 0;
  });
  return out;
}

// Sums both counts of count_records, with its flag false and true, so a row is counted whichever
// of the two sets it falls in.
std::int64_t rows_of(store::Store& store, const std::string& table) {
  return store::count_records(store, false).at(table) + store::count_records(store, true).at(table);
}

}  // namespace

TEST(AujourdhuiStore, TheSharedVectorsAnsweredFromAStore) {
  const json vectors = read_vectors();  // kept: a loop over a temporary's member would read freed memory
  for (const auto& c : vectors.at("cas")) {
    // Each case gets a fresh store, so no rows carry over from one case to the next.
    testkit::TempStore t;
    t.now = std::chrono::system_clock::time_point(std::chrono::milliseconds(c.at("maintenant_ms").get<std::int64_t>()));
    set_country(*t.store, c.at("paysCode"));
    // Rows are written raw, so this compares the store's row selection, not the save path, against
    // the case's expected answer.
    put_household(*t.store, c.at("tables"));
    std::vector<std::string> tables;
    // Only the case's own tables are asked for, as calculer is given only those.
    for (const auto& [table, records] : c.at("tables").items()) tables.push_back(table);
    EXPECT_EQ(jour::aujourdhui(*t.store, tables), c.value("attendu", json())) << c.at("nom").get<std::string>();
  }
}

// Rows kept in odd shapes, each next to the edge of its table's choice, on Monday 14/12/2026 in Kinshasa.
TEST(AujourdhuiStore, NoRowTheRuleAnswersIsLeftUnread) {
  // Rows sit at the edges of each table's choice: numeric codes, blanks around codes and names,
  // text where numbers belong, an impossible date, a duplicated code, a meal whose provision is
  // not found, and due dates 7 and 8 days away.
  const json tables = json::parse(R"({
    "provisions_stocks": [
      {"id": "p-num", "code_article": 12, "designation": "Farine", "quantite_stock": 9, "seuil_alerte": 1},
      {"id": "p-blancs", "code_article": "ART-MAN", "designation": " Manioc\t", "quantite_stock": 9, "seuil_alerte": 1},
      {"id": "p-code", "code_article": "ART-HUI", "designation": "Huile", "quantite_stock": 1, "seuil_alerte": 2},
      {"id": "p-statut", "code_article": "ART-SEL", "designation": "Sel", "quantite_stock": 40, "seuil_alerte": 2, "statut": "Stock bas"},
      {"id": "p-texte", "code_article": "ART-SUC", "designation": "Sucre", "quantite_stock": "0", "seuil_alerte": ""},
      {"id": "p-perime", "code_article": "ART-LAI", "designation": "Lait", "quantite_stock": 5, "seuil_alerte": 1, "date_peremption": "21/12/2026"},
      {"id": "p-loin", "code_article": "ART-THE", "designation": "Thé", "quantite_stock": 5, "seuil_alerte": 1, "date_peremption": "22/12/2026"},
      {"id": "p-double", "code_article": "ART-MAN", "designation": "Manioc bis", "quantite_stock": 0, "seuil_alerte": 1}
    ],
    "menus_repas": [
      {"id": "m-num", "date_repas": "14/12/2026", "plat_principal": "Beignets", "code_article": "12", "statut": "Planifié"},
      {"id": "m-nom", "date_repas": "20/12/2026", "plat_principal": "Chikwangue", "code_article": "Manioc", "statut": "Planifié"},
      {"id": "m-code", "date_repas": "15/12/2026", "plat_principal": "Frites", "code_article": " ART-MAN ", "statut": "Planifié"},
      {"id": "m-hors", "date_repas": "21/12/2026", "plat_principal": "Riz", "code_article": "ART-HUI", "statut": "Planifié"},
      {"id": "m-hier", "date_repas": "13/12/2026", "plat_principal": "Pondu", "code_article": "ART-HUI"},
      {"id": "m-perdu", "date_repas": "16/12/2026", "plat_principal": "Fufu", "code_article": "ART-XXX"}
    ],
    "taches_menage": [
      {"id": "t-num", "designation": "Vitres", "date_prevue": "14/12/2026", "statut": 3},
      {"id": "t-blanc", "designation": "Cour", "date_prevue": "01/01/2020", "statut": "Terminé "},
      {"id": "t-fait", "designation": "Sol", "date_prevue": "01/12/2026", "statut": "Terminé"},
      {"id": "t-demain", "designation": "Linge", "date_prevue": "15/12/2026", "statut": "À faire"},
      {"id": "t-sans", "designation": "Rangement", "statut": "À faire"}
    ],
    "personnel_maison": [
      {"id": "s-texte", "nom_complet": "Awa", "date_paie": "31/12/2026", "reste_a_payer": "15000"},
      {"id": "s-solde", "nom_complet": "Jean", "date_paie": "01/12/2026", "reste_a_payer": 0},
      {"id": "s-janvier", "nom_complet": "Paul", "date_paie": "01/01/2027", "reste_a_payer": 5000},
      {"id": "s-ancien", "nom_complet": "Marie", "date_paie": "28/02/2024", "reste_a_payer": 2500.5}
    ],
    "budget_foyer": [
      {"id": "b-bord", "designation": "Eau", "type_mouvement": "Sortie", "montant_mvt": 18000, "date_echeance": "21/12/2026", "statut": "À payer"},
      {"id": "b-loin", "designation": "Loyer", "type_mouvement": "Sortie", "montant_mvt": 250000, "date_echeance": "22/12/2026"},
      {"id": "b-paye", "designation": "Gaz", "type_mouvement": "Sortie", "montant_mvt": 9000, "date_echeance": "01/12/2026", "statut": "Payé"},
      {"id": "b-impossible", "designation": "Internet", "type_mouvement": "Sortie", "montant_mvt": 20000, "date_echeance": "31/02/2026"},
      {"id": "b-ancien", "designation": "Électricité", "type_mouvement": "Sortie", "montant_mvt": "12000", "date_echeance": "10/10/2019", "statut": "En retard"}
    ]
  })");
  testkit::TempStore t;
  // 14 hours before kMinuitKinshasa is 09:00 UTC on the 14th, which is 10:00 in Kinshasa.
  const std::int64_t lundi_10h = 1797238800000;
  t.now = std::chrono::system_clock::time_point(std::chrono::milliseconds(lundi_10h));
  set_country(*t.store, "CD");
  put_household(*t.store, tables);
  std::vector<std::string> names;
  for (const auto& [table, records] : tables.items()) names.push_back(table);
  // The rule's answer over every record is computed directly by calculer. The store's answer must
  // equal it, so rows left unread by the store's choice cannot change the result.
  const json whole = jour::calculer(tables_of(tables), lundi_10h, "CD");
  EXPECT_EQ(jour::aujourdhui(*t.store, names), whole) << whole.dump(1);
  // The raw writes above must also leave every stored column agreeing with the odd-shaped records.
  EXPECT_EQ(columns_disagreeing(*t.store), std::vector<std::string>{});
  // The fixture reaches what it means to: named provisions found, odd statuses and amounts answered.
  const std::string text = whole.dump();
  // These names must appear in the answer, which shows that the fixture reaches the cases it means
  // to rather than matching because both answers are empty.
  for (const char* seen : {"Vitres", "Cour", "Awa", "Marie", "Eau", "Électricité", "Beignets", "Frites", "Sel", "Sucre", "Lait"})
    EXPECT_NE(text.find(seen), std::string::npos) << seen;
  EXPECT_EQ(whole.at("courses").at("introuvables").size(), 1u) << "only Fufu's provision is missing, not Chikwangue's";
}

// Whatever brings a record into a table, its stored columns say what the record says.
TEST(AujourdhuiStore, EveryWritePathKeepsTheStoredColumnsTrue) {
  const json riz = {{"code_article", "ART-RIZ"}, {"designation", "Riz"}, {"quantite_stock", 0}, {"seuil_alerte", 2}};
  // A daily chore: marking it done makes the next one, which the third path counts.
  const json chore = {{"designation", "Vaisselle"}, {"date_prevue", "24/11/2026"}, {"frequence", "Quotidienne"},
                      {"statut", "À faire"}};
  struct Path {
    const char* name;
    const char* table;
    // Each path fills a fresh store its own way; `table` is where at least one row must end up.
    std::function<void(testkit::TempStore&)> write;
  };
  const std::vector<Path> paths = {
      {"save, then an update out of alert", "provisions_stocks",
       [&](testkit::TempStore& t) {
         json saved = fiches::save_record(*t.store, "provisions_stocks", riz, "Maman");
         saved.erase("op_uuid");  // a new change, not the same one arriving again
         saved["quantite_stock"] = 9;
         // Stock 9 is above the threshold of 2 while the status still says to rebuy, so the stored
         // columns must follow the new record.
         saved["statut"] = "À racheter";
         fiches::save_record(*t.store, "provisions_stocks", saved, "Maman");
       }},
      {"a training save", "taches_menage",
       [&](testkit::TempStore& t) { fiches::save_record(*t.store, "taches_menage", chore, "Maman", true); }},
      {"a chore done, and the next one it makes", "taches_menage",
       [&](testkit::TempStore& t) {
         json saved = fiches::save_record(*t.store, "taches_menage", chore, "Maman");
         saved.erase("op_uuid");
         saved["statut"] = "Terminé";
         fiches::save_record(*t.store, "taches_menage", saved, "Maman");
         // This ASSERT returns only from the lambda, so the loop still checks this path's columns.
         ASSERT_EQ(rows_of(*t.store, "taches_menage"), 2);
       }},
      {"a batch import", "budget_foyer",
       [&](testkit::TempStore& t) {
         // An all-or-nothing batch over two tables; the boolean montant_verse exercises the
         // boolean-to-1 rule.
         fiches::save_records(*t.store,
                              {{"budget_foyer", {{"designation", "Eau"}, {"montant_mvt", 18000}, {"date_echeance", "01/12/2026"}}},
                               {"personnel_maison", {{"nom_complet", "Awa"}, {"montant_verse", true}}}},
                              "Maman", fiches::BatchMode::all_or_nothing);
       }},
      {"a restore", "provisions_stocks",
       [&](testkit::TempStore& t) {
         // A restore replaces the module's tables, here with a boolean where text is expected.
         fiches::replace_module_tables(
             *t.store, {{"provisions_stocks", {{{"id", "p1"}, {"designation", "Sel"}, {"statut", "Stock bas"}, {"unite", true}}}}},
             "Maman");
       }},
      {"the samples", "menus_repas", [&](testkit::TempStore& t) { samples::load_samples(*t.store, "Maman"); }},
      {"a device's package", "provisions_stocks",
       [&](testkit::TempStore& t) {
         // A second store stands for the phone. Its exported package is imported into t as
         // "Maman", so the import path writes the rows.
         testkit::TempStore phone;
         fiches::save_record(*phone.store, "provisions_stocks", riz, "Awa");
         auto imported = sync::import_package(*t.store, sync::export_package(*phone.store).fichier.contenu, "Maman");
         ASSERT_TRUE(imported.ok) << imported.error;
       }},
  };
  for (const auto& p : paths) {
    testkit::TempStore t;
    p.write(t);
    // At least one row must exist, or an empty result from columns_disagreeing would prove
    // nothing.
    EXPECT_GT(rows_of(*t.store, p.table), 0) << p.name;
    EXPECT_EQ(columns_disagreeing(*t.store), std::vector<std::string>{}) << p.name;
  }
}

// A store of the version before has none of the day's columns: opening it adds them and fills them from
// the records, in the transaction that changes its version.
TEST(AujourdhuiStore, AStoreOfTheVersionBeforeGetsItsColumnsOnOpening) {
  testkit::TempStore t;
  t.now = std::chrono::system_clock::time_point(std::chrono::milliseconds(1797238800000));
  set_country(*t.store, "CD");
  put_household(*t.store, json::parse(R"({
    "provisions_stocks": [{"id": "p1", "designation": "Riz", "quantite_stock": 0, "seuil_alerte": 1}],
    "taches_menage": [{"id": "t1", "designation": "Sol", "date_prevue": "01/12/2026", "statut": "À faire"}]})"));
  // The answer before the downgrade, while the store still has all of its columns.
  const json before = jour::aujourdhui(*t.store, catalogue::module_tables());
  // Closes the store so the raw SQL below can change the file.
  t.store.reset();
  // Removing the meta key and setting user_version to 3 makes the next opening treat the file as
  // the older version.
  std::string downgrade = "DELETE FROM meta WHERE cle = 'colonnes_enregistrements'; PRAGMA user_version = 3;";
  for (const auto& module : catalogue::modules()) {
    // Columns that are also indexed keys are kept, and only the others are dropped, together with
    // their indexes under both names.
    const auto kept = module.indexed_keys();
    for (const auto& c : catalogue::stored_columns(module))
      if (std::find(kept.begin(), kept.end(), c.cle) == kept.end())
        downgrade += "DROP INDEX IF EXISTS " + module.table + "_" + c.cle + "; DROP INDEX IF EXISTS " + module.table +
                     "_" + c.cle + "_1; ALTER TABLE " + module.table + " DROP COLUMN " + c.cle + ";";
  }
  testkit::raw_sql(t.file(), downgrade);
  // Reopening adds and refills the dropped columns, after which they must agree with the records
  // and give the same answer.
  t.reopen();
  EXPECT_EQ(columns_disagreeing(*t.store), std::vector<std::string>{});
  EXPECT_EQ(jour::aujourdhui(*t.store, catalogue::module_tables()), before);
  // Group 2 is "faire" and group 0 is "acheter" in the card's order, so the earlier answer really
  // holds the chore and the rice line.
  EXPECT_EQ(before.at("groupes").at(2).at("lignes").at(0).at("titre"), "Sol");
  EXPECT_EQ(before.at("groupes").at(0).at("lignes").at(0).at("titre"), "Riz");
}
