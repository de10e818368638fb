#pragma once
// Evaluation of the catalogue's declarative formulas: computed fields and indicators.
//
// Expression: a field key (its numeric reading), a number, {"plancher0": e}, {"produit": [e...]},
//             {"difference": [a, b]}, {"si": condition, "alors": e, "sinon": e}.
// Condition:  {"egal": [key, text]}, {"different": [key, text]} (exact text of the value),
//             {"contientMinuscule": [key, text]}, {"inferieurOuEgal": [e, e]},
//             {"et": [c...]}, {"ou": [c...]}, {"non": c}.
// Indicator:  {"agregat": "nombre"|"somme", "valeur": e (somme), "filtre": condition (optional)}.
// The interface's evaluator (ui/core/catalogue.ts) reads the same forms; catalogue/vecteurs.json checks both.
#include <vector>

#include <nlohmann/json.hpp>

#include "core/catalogue/catalogue.h"

namespace domelia::catalogue {

// A value read as a number: numbers as they are, decimal texts (surrounding blanks allowed), true as 1;
// anything empty or not a number reads 0.
double numeric_value(const nlohmann::json& value);

double evaluate_expression(const nlohmann::json& expression, const nlohmann::json& record);
bool evaluate_condition(const nlohmann::json& condition, const nlohmann::json& record);

// Stores the result of every computed field of `module` into `record`, in field order.
void recompute(const ModuleDefinition& module, nlohmann::json& record);

struct IndicatorValue {
  std::string libelle;
  bool est_montant = false;
  double valeur = 0;
};
std::vector<IndicatorValue> evaluate_indicators(const ModuleDefinition& module,
                                                const std::vector<nlohmann::json>& records);

// Whole results are stored as integers so that the JSON reads 35000, not 35000.0.
nlohmann::json number_to_json(double value);

}  // namespace domelia::catalogue
