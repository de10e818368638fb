// The command contract against the gate: the file and the registered commands agree in both directions,
// and the gate refuses what the file does not allow before any command runs.
#include "core/commandes/contrat.h"

#include <gtest/gtest.h>

#include <set>

#include "core/commandes/gate.h"
#include "core/store/test_store.h"

using namespace domelia;
using nlohmann::json;

namespace {

// What the gate registered, in the file's words.
std::string requirement_kind(const commandes::Requirement& r) {
  // A requirement carrying a permission is reported as "permission" whatever its session flag, so
  // the permission is tested before the session; every other requirement maps to "session" or
  // "aucune".
  if (r.permission) return "permission";
  return r.session ? "session" : "aucune";
}

}  // namespace

// Checks both directions: the set of registered names must equal the set of declared names. Then,
// for each declared command, the requirement kind, the permission flag's name and the refusal key
// must match, and that key must give a non-empty sentence.
TEST(CommandContract, FileAndRegisteredCommandsAgree) {
  testkit::TempStore t;
  // A fresh temporary store, so the gate is built with its full registration and no earlier state.
  auto gate = commandes::core_gate(*t.store);
  const auto& declared = commandes::contrat::declarations();
  std::set<std::string> declared_names;
  // Comparing sets ignores order, so only a missing or extra name makes the comparison fail.
  for (const auto& [name, d] : declared) declared_names.insert(name);
  const auto registered = gate->names();
  EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()), declared_names)
      << "a command registered but not declared in catalogue/commandes.json, or declared and not registered";

  for (const auto& [name, d] : declared) {
    const auto* r = gate->requirement(name);
    // A command without a registration already failed the set comparison; skipping it here avoids
    // using a null requirement.
    if (!r) continue;  // reported above
    EXPECT_EQ(requirement_kind(*r), d.exige) << name;
    if (r->permission) {
      EXPECT_EQ(roles::permission_name(*r->permission), d.permission) << name;
      EXPECT_EQ(r->refusal_key, d.refus) << name;
      EXPECT_FALSE(roles::refusal(d.refus).empty()) << name;
    }
  }
}

TEST(CommandContract, ArgumentsAreCheckedAgainstTheirDeclaration) {
  // Parsed from inline text rather than the embedded file, so each argument type and bound is
  // exercised on its own.
  const auto declared = commandes::contrat::parse(R"({"commandes": {"essai": {"exige": "aucune", "arguments": {
    "nom": {"type": "texte", "obligatoire": true, "max": 5},
    "choix": {"type": "texte", "valeurs": ["oui", "non", "peut-être"]},
    "actif": {"type": "booleen"},
    "note": {"type": "entier", "min": 0, "max": 20, "multiple_de": 4},
    "taille": {"type": "entier", "min": 1, "max": 9, "message": "Taille hors des bornes."},
    "profil": {"type": "objet"},
    "ids": {"type": "liste", "elements": "texte"},
    "lignes": {"type": "liste", "elements": "objet", "message_element": "Chaque ligne doit être un objet."},
    "libre": {"type": "valeur"}
  }}}})");
  const auto& essai = declared.at("essai");
  const json base = {{"nom", "Awa"}};
  // Each case copies `base`, so the required "nom" stays present unless the case overwrites it,
  // and only one argument varies.
  const auto with = [&](const char* key, json value) {
    json args = base;
    args[key] = std::move(value);
    return args;
  };
  // An empty expected sentence means success. "Aïssa" passes max 5 while "Aïssatou" (8 characters)
  // fails, so the bound counts characters, not bytes. "note" 10 lies between 0 and 20 but is not a
  // multiple of 4, and it is still refused. The float 8.0, the text "8" and the unsigned
  // 18446744073709551615 are refused too. For the optional "choix", an empty text and null both
  // pass.
  const std::vector<std::pair<json, std::string>> cases = {
      {base, ""},
      {with("nom", "Aïssa"), ""},  // five characters, seven bytes
      {with("choix", "peut-être"), ""},
      {with("choix", ""), ""},  // an optional text left empty takes its default
      {with("choix", nullptr), ""},
      {with("note", 20), ""},
      {with("ids", json::array({"a", "b"})), ""},
      {with("lignes", json::array({json::object()})), ""},
      {with("libre", json::array({1, "x"})), ""},
      {with("inconnu", 3), ""},  // left to the command
      {json::object(), "Argument manquant : nom."},
      {with("nom", nullptr), "Argument manquant : nom."},
      {with("nom", 7), "Argument invalide : nom doit être un texte."},
      {with("nom", "Aïssatou"), "Argument invalide : nom dépasse 5 caractères."},
      {with("choix", "jamais"), "Argument invalide : choix doit valoir oui, non ou peut-être."},
      {with("actif", "oui"), "Argument invalide : actif doit être vrai ou faux."},
      {with("note", 10), "Argument invalide : note doit être un entier entre 0 et 20."},
      {with("note", 24), "Argument invalide : note doit être un entier entre 0 et 20."},
      {with("note", -4), "Argument invalide : note doit être un entier entre 0 et 20."},
      {with("note", 8.0), "Argument invalide : note doit être un entier entre 0 et 20."},
      {with("note", "8"), "Argument invalide : note doit être un entier entre 0 et 20."},
      {with("note", json(18446744073709551615u)), "Argument invalide : note doit être un entier entre 0 et 20."},
      {with("taille", 10), "Taille hors des bornes."},
      {with("profil", json::array()), "Argument invalide : profil doit être un objet."},
      {with("ids", "a"), "Argument invalide : ids doit être une liste."},
      {with("ids", json::array({"a", 2})), "Argument invalide : chaque élément de ids doit être un texte."},
      {with("lignes", json::array({json::object(), "x"})), "Chaque ligne doit être un objet."},
  };
  for (const auto& [args, expected] : cases) {
    const auto checked = commandes::contrat::check_arguments(essai, args);
    // `ok` and `error` must agree: a success carries an empty error, and a refusal carries exactly
    // the expected sentence.
    EXPECT_EQ(checked.ok, expected.empty()) << args.dump();
    EXPECT_EQ(checked.error, expected) << args.dump();
  }
}

TEST(CommandContract, MalformedDeclarationsAreRefusedAtParse) {
  // Each text breaks a different rule: an unknown "exige" kind, "permission" without its flag, an
  // unknown argument type, and a "liste" with no "elements".
  for (const char* text : {R"({"commandes": {"x": {"exige": "tout"}}})",
                           R"({"commandes": {"x": {"exige": "permission"}}})",
                           R"({"commandes": {"x": {"exige": "aucune", "arguments": {"a": {"type": "date"}}}}})",
                           R"({"commandes": {"x": {"exige": "aucune", "arguments": {"a": {"type": "liste"}}}}})"}) {
    EXPECT_ANY_THROW(commandes::contrat::parse(text)) << text;
  }
}

// The gate checks the declaration before the command: bounds the commands themselves never had.
TEST(CommandContract, TheGateRefusesOutOfBoundArgumentsAndStoresNothing) {
  testkit::TempStore t;
  auto gate = commandes::core_gate(*t.store);
  // Creating the owner opens an unlocked session; its token is reused by every call below.
  auto opened = gate->run("creer_proprietaire", {{"identifiant", "Maman"}, {"pin", "123456"}, {"structure", json::object()}}, "");
  ASSERT_TRUE(opened.ok) << opened.error;
  const std::string session = opened.value["session"];
  // 65 characters, one past the 64 allowed for "table".
  const std::string long_table(65, 'a');
  // Here the note's sentence names the multiple of 4, unlike the inline case above, because this
  // command's declaration in the embedded file gives its own message.
  const std::vector<std::tuple<std::string, json, std::string>> cases = {
      {"enregistrer", {{"table", long_table}, {"enregistrement", json::object()}},
       "Argument invalide : table dépasse 64 caractères."},
      {"enregistrer_evaluation", {{"module_id", "module1"}, {"note", json(18446744073709551615u)}},
       "Argument invalide : note doit être un multiple de 4 entre 0 et 20."},
      {"resoudre_conflit", {{"table", "menus_repas"}, {"id", "x"}, {"choix", "les deux"}},
       "Argument invalide : choix doit valoir local ou distant."},
      {"importer_enregistrements", {{"table", "menus_repas"}, {"enregistrements", json::array({json::object(), 3})}},
       "Argument invalide : chaque enregistrement doit être un objet."},
  };
  for (const auto& [name, args, expected] : cases) {
    auto result = gate->run(name, args, session);
    EXPECT_FALSE(result.ok) << name;
    EXPECT_EQ(result.error, expected) << name;
  }
  // A zero count for "menus_repas" after the refused import shows that the contract refusal came
  // before any write.
  EXPECT_EQ(gate->run("compter_enregistrements", json::object(), session).value["menus_repas"], 0);
  // A refusal of the role still comes before the arguments: no session, no hint about them.
  EXPECT_TRUE(gate->run("enregistrer", json::object(), "").verrouille);
}
