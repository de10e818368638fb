/*
 * Google Test cases pin the catalogue's shape: the module order and lookups, each module's
 * internal consistency, and new-record defaults at a fixed local moment. The shared vectors file
 * drives the checks of numeric reading, computed fields and indicators. Other cases check that
 * every sample's computed fields come out as expected. The last case ties the rules file's
 * patterns to the security and certificate code.
 */
#include "core/catalogue/catalogue.h"

#include <fstream>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "core/catalogue/formulas.h"
#include "core/catalogue/regles.h"
#include "core/formation/formation.h"
#include "core/security/credential.h"

using namespace domelia::catalogue;
using nlohmann::json;

namespace {

// Keep the result in a named variable before looping over one of its members: a range-for over a member
// of the returned temporary would iterate freed memory.
json read_vectors() {
  // The path is built from the source-directory macro, so the test reads the file in the source
  // tree. A missing file leaves an empty stream, on which `json::parse` throws.
  std::ifstream in(std::string(DOMELIA_SOURCE_DIR) + "/catalogue/vecteurs.json");
  return json::parse(in);
}

}  // namespace

// Each module is checked by position, by id lookup, by table lookup and in the table list, so all
// four views must agree.
TEST(Catalogue, FiveModulesInFixedOrderWithTheirTables) {
  const std::vector<std::pair<std::string, std::string>> expected = {{"module1", "provisions_stocks"},
                                                                     {"module2", "menus_repas"},
                                                                     {"module3", "taches_menage"},
                                                                     {"module4", "personnel_maison"},
                                                                     {"module5", "budget_foyer"}};
  ASSERT_EQ(modules().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(modules()[i].id, expected[i].first);
    EXPECT_EQ(find_module_by_id(expected[i].first)->table, expected[i].second);
    EXPECT_EQ(find_module_by_table(expected[i].second)->id, expected[i].first);
    EXPECT_EQ(module_tables()[i], expected[i].second);
  }
  EXPECT_EQ(find_module_by_id("module6"), nullptr);
  // The outsiders include an empty name and a real table name with text appended;
  // `is_module_table` must refuse both because it needs an exact match.
  for (const char* outsider : {"comptes", "journal", "", "provisions_stocks; DROP TABLE journal"}) {
    EXPECT_FALSE(is_module_table(outsider)) << outsider;
  }
}

// The rules checked for each module: field keys are unique; there is exactly one `statut` field;
// every select or status field has options; every computed field has a formula; all six columns
// and the sort column are field keys; the sort order is descending; there are three samples that
// use only known keys; every document is A4 and signable.
TEST(Catalogue, EveryModuleIsConsistent) {
  for (const auto& m : modules()) {
    std::set<std::string> keys;
    int statuses = 0;
    for (const auto& f : m.champs) {
      EXPECT_TRUE(keys.insert(f.cle).second) << m.id << " " << f.cle;
      if (f.type == "statut") ++statuses;
      if (f.type == "select" || f.type == "statut") {
        EXPECT_FALSE(f.options.empty()) << f.cle;
      }
      if (f.type == "calcule") {
        EXPECT_FALSE(f.calcule.is_null()) << f.cle;
      }
    }
    EXPECT_EQ(statuses, 1) << m.id;
    ASSERT_EQ(m.colonnes.size(), 6u);
    for (const auto& c : m.colonnes) EXPECT_TRUE(keys.count(c)) << m.id << " " << c;
    EXPECT_TRUE(keys.count(m.tri_colonne));
    EXPECT_EQ(m.tri_sens, "desc");
    EXPECT_EQ(m.exemples.size(), 3u);
    for (const auto& e : m.exemples)
      for (const auto& [k, v] : e.items()) EXPECT_TRUE(keys.count(k)) << m.id << " " << k;
    for (const auto& d : m.documents) {
      EXPECT_EQ(d.at("format"), "A4");
      EXPECT_EQ(d.at("signable"), true);
    }
  }
  // Module1 gets the four fixed keys followed by its first four columns.
  EXPECT_EQ(find_module_by_id("module1")->indexed_keys(),
            (std::vector<std::string>{"id", "cree_le", "est_exemple", "est_formation", "code_article", "designation",
                                      "categorie", "quantite_stock"}));
}

// `tm_mon` 10 is November, because months count from 0. `mktime` reads local time, just as
// `local_date` converts back to local time, so the expected date does not depend on the machine's
// time zone.
TEST(Catalogue, NewRecordDefaults) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 10;
  local.tm_mday = 24;
  local.tm_hour = 12;
  auto now = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(321);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // The last four digits are derived exactly as `auto_code` derives them, so the expected code
  // follows the clock value.
  const std::string last4 = std::to_string(ms).substr(std::to_string(ms).size() - 4);

  auto record = new_record_defaults(*find_module_by_id("module1"), now);
  EXPECT_EQ(record["code_article"], "ART-2026-" + last4);
  EXPECT_EQ(record["date_achat"], "24/11/2026");
  EXPECT_EQ(record["date_peremption"], "");  // an expiry is never guessed as today
  // Select and status fields start on their first option.
  EXPECT_EQ(record["categorie"], "Céréales & Féculents");
  EXPECT_EQ(record["statut"], "Disponible");
  EXPECT_EQ(record["designation"], "");
  EXPECT_EQ(record["quantite_stock"], "");
  // Module5 is checked for its first option and for the same split between a today-dated field and
  // an empty due date.
  const auto mouvement = new_record_defaults(*find_module_by_id("module5"), now);
  EXPECT_EQ(mouvement["type_mouvement"], "Sortie");
  EXPECT_EQ(mouvement["date_mvt"], "24/11/2026");
  EXPECT_EQ(mouvement["date_echeance"], "");
}

// Each case pairs a raw value with the double it must read as.
TEST(CatalogueVectors, NumericReading) {
  const json vectors = read_vectors();
  for (const auto& v : vectors.at("lectureNumerique")) {
    EXPECT_DOUBLE_EQ(numeric_value(v.at("valeur")), v.at("attendu").get<double>()) << v.at("valeur").dump();
  }
}

// `recompute` runs on a copy of each case's record, and only the keys listed as expected are
// compared.
TEST(CatalogueVectors, ComputedFields) {
  const json vectors = read_vectors();
  for (const auto& v : vectors.at("calcules")) {
    json record = v.at("enregistrement");
    recompute(*find_module_by_id(v.at("module").get<std::string>()), record);
    for (const auto& [key, expected] : v.at("attendu").items()) {
      EXPECT_EQ(record.at(key), expected) << v.at("nom") << " " << key;
    }
  }
}

// `evaluate_indicators` must return one value per declared indicator, in declaration order and
// with the same labels.
TEST(CatalogueVectors, Indicators) {
  const json vectors = read_vectors();
  for (const auto& v : vectors.at("indicateurs")) {
    const auto& module = *find_module_by_id(v.at("module").get<std::string>());
    auto values = evaluate_indicators(module, v.at("enregistrements").get<std::vector<json>>());
    ASSERT_EQ(values.size(), v.at("attendu").size()) << v.at("nom");
    for (std::size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(values[i].libelle, module.indicateurs[i].libelle);
      EXPECT_DOUBLE_EQ(values[i].valeur, v.at("attendu")[i].get<double>()) << v.at("nom") << " #" << i;
    }
  }
}

// Sample index i of each module must compute the value at index i. Module3 and module5 samples are
// not checked here.
TEST(CatalogueVectors, SamplesComputeTheirFields) {
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, int>>>> expected = {
      {"module1", {{"valeur_stock", 35000}, {"valeur_stock", 8500}, {"valeur_stock", 15000}}},
      {"module2", {{"montant_total", 17500}, {"montant_total", 12000}, {"montant_total", 10800}}},
      {"module4", {{"reste_a_payer", 0}, {"reste_a_payer", 30000}, {"reste_a_payer", 0}}},
  };
  for (const auto& [id, values] : expected) {
    const auto& module = *find_module_by_id(id);
    for (std::size_t i = 0; i < 3; ++i) {
      json record = module.exemples[i];
      recompute(module, record);
      EXPECT_EQ(record.at(values[i].first), values[i].second) << id << " " << i;
    }
  }
}

// The rules file declares the patterns; the core's own checks and generators agree with them.
TEST(SharedRules, PinRuleAndCertificateReferenceFollowTheirPatterns) {
  // For each text, `is_pin` must give the same answer as a full match against the rules file's
  // pattern. The texts include empty, five and seven digits, a letter, a leading space and
  // full-width digits.
  const std::regex pin(std::string(domelia::regles::pin::motif));
  for (const char* text : {"123456", "000000", "12345", "1234567", "12345a", "", " 23456", "１２３４５６"}) {
    EXPECT_EQ(domelia::security::is_pin(text), std::regex_match(text, pin)) << text;
  }
  const std::regex reference(std::string(domelia::regles::certificat::motif));
  // References drawn for module1 and module5 must fully match the certificate pattern.
  for (const char* module : {"module1", "module5"}) {
    const auto drawn = domelia::formation::new_certificate_reference(module);
    EXPECT_TRUE(std::regex_match(drawn, reference)) << drawn;
  }
}
