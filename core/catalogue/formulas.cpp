/*
 * Evaluates catalogue formulas against one JSON record. `evaluate_expression` and
 * `evaluate_condition` call each other: `si` evaluates a condition, and `inferieurOuEgal`
 * evaluates two expressions. `numeric_value` and `text_of` are the two ways a field is read.
 * `recompute` writes computed fields back into the record, and `evaluate_indicators` counts or
 * sums over filtered records. An unknown form throws invalid_argument, and a missing member throws
 * through `at`.
 */
#include "core/catalogue/formulas.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <stdexcept>

namespace domelia::catalogue {

namespace {

using nlohmann::json;

// A text that is empty or all blanks gives "".
std::string trim(const std::string& s) {
  const char* blanks = " \t\n\r\f\v";
  auto first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  auto last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

// The exact text of a value as the formulas compare it: texts as they are, numbers in their shortest form.
std::string text_of(const json& value) {
  // Numbers go through `number_to_json`, so 35000.0 reads as "35000" and 2.5 as "2.5". Booleans
  // and containers are dumped, so true reads as "true".
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  if (value.is_number()) return number_to_json(value.get<double>()).dump();
  return value.dump();
}

// A non-object record, a non-text key or an absent member all return one shared null. Expressions
// therefore read such a field as 0 and comparisons read it as "".
const json& field(const json& record, const json& key) {
  static const json missing;
  if (!record.is_object() || !key.is_string()) return missing;
  auto it = record.find(key.get<std::string>());
  return it == record.end() ? missing : *it;
}

// Only A to Z are lowered; bytes of multi-byte UTF-8 characters pass through unchanged.
std::string ascii_lower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The operator's member must be an array of exactly two items, or invalid_argument names the
// operator.
const json& pair_member(const json& condition, const char* name, std::size_t index) {
  const json& list = condition.at(name);
  if (!list.is_array() || list.size() != 2) throw std::invalid_argument(std::string("formule: ") + name);
  return list.at(index);
}

}  // namespace

// Examples: " 2.5 " gives 2.5, "1e3" gives 1000, "2,5" gives 0 because the pattern fails, null
// gives 0, and NaN or infinity gives 0.
double numeric_value(const json& value) {
  if (value.is_number()) {
    double v = value.get<double>();
    return std::isfinite(v) ? v : 0;
  }
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (!value.is_string()) return 0;
  static const std::regex decimal(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
  const std::string text = trim(value.get<std::string>());
  if (text.empty() || !std::regex_match(text, decimal)) return 0;
  // Whatever the process locale (the window's toolkit sets the user's, where "," is the decimal mark),
  // "2.5" is two and a half.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  double v = 0;
  // An out-of-range text such as "1e999" makes from_chars report an error, and the value reads as
  // 0.
  if (std::from_chars(first, text.data() + text.size(), v).ec != std::errc()) return 0;
  return std::isfinite(v) ? v : 0;
}

json number_to_json(double value) {
  // Values below 9e15 in magnitude also stay under 2^53, so each whole value converts to long long
  // exactly. 1e16 and 2.5 stay doubles.
  if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 9.0e15) {
    return static_cast<long long>(value);
  }
  return value;
}

double evaluate_expression(const json& e, const json& record) {
  if (e.is_string()) return numeric_value(field(record, e));
  if (e.is_number()) return e.get<double>();
  // When an object has several operator keys, the first one in this order wins: plancher0,
  // produit, difference, si.
  if (!e.is_object() || e.size() == 0) throw std::invalid_argument("formule: expression inconnue");
  if (e.contains("plancher0")) return std::max(0.0, evaluate_expression(e.at("plancher0"), record));
  if (e.contains("produit")) {
    double product = 1;
    // An empty `produit` gives 1. For example, ["a", "b"] with a = "3" and b = 2500 gives 7500.
    for (const auto& factor : e.at("produit")) product *= evaluate_expression(factor, record);
    return product;
  }
  if (e.contains("difference")) {
    return evaluate_expression(pair_member(e, "difference", 0), record) -
           evaluate_expression(pair_member(e, "difference", 1), record);
  }
  if (e.contains("si")) {
    // Only the chosen branch is evaluated, but both `alors` and `sinon` must be present, because
    // the other branch is only looked up through `at` when it is chosen.
    return evaluate_condition(e.at("si"), record) ? evaluate_expression(e.at("alors"), record)
                                                  : evaluate_expression(e.at("sinon"), record);
  }
  throw std::invalid_argument("formule: expression inconnue " + e.dump());
}

bool evaluate_condition(const json& c, const json& record) {
  if (!c.is_object() || c.size() == 0) throw std::invalid_argument("formule: condition inconnue");
  if (c.contains("egal"))
    return text_of(field(record, pair_member(c, "egal", 0))) == pair_member(c, "egal", 1).get<std::string>();
  if (c.contains("different"))
    return text_of(field(record, pair_member(c, "different", 0))) !=
           pair_member(c, "different", 1).get<std::string>();
  if (c.contains("contientMinuscule")) {
    // The needle is plain ASCII, so lowering ASCII letters is enough to match any casing of it.
    const auto hay = ascii_lower(text_of(field(record, pair_member(c, "contientMinuscule", 0))));
    return hay.find(ascii_lower(pair_member(c, "contientMinuscule", 1).get<std::string>())) != std::string::npos;
  }
  if (c.contains("inferieurOuEgal")) {
    return evaluate_expression(pair_member(c, "inferieurOuEgal", 0), record) <=
           evaluate_expression(pair_member(c, "inferieurOuEgal", 1), record);
  }
  // An empty `et` list is true and an empty `ou` list is false. Both stop at the first part that
  // decides the result.
  if (c.contains("et")) {
    for (const auto& part : c.at("et"))
      if (!evaluate_condition(part, record)) return false;
    return true;
  }
  if (c.contains("ou")) {
    for (const auto& part : c.at("ou"))
      if (evaluate_condition(part, record)) return true;
    return false;
  }
  if (c.contains("non")) return !evaluate_condition(c.at("non"), record);
  throw std::invalid_argument("formule: condition inconnue " + c.dump());
}

// Fields are computed in catalogue order, so a formula can read a computed field declared before
// it. A non-object record is left unchanged.
void recompute(const ModuleDefinition& module, json& record) {
  if (!record.is_object()) return;
  for (const auto& f : module.champs) {
    if (f.type == "calcule" && !f.calcule.is_null()) record[f.cle] = number_to_json(evaluate_expression(f.calcule, record));
  }
}

std::vector<IndicatorValue> evaluate_indicators(const ModuleDefinition& module, const std::vector<json>& records) {
  std::vector<IndicatorValue> out;
  for (const auto& indicator : module.indicateurs) {
    const json& formula = indicator.formule;
    // Any `agregat` other than "somme" counts the records that pass the filter. A missing
    // `agregat` throws.
    const bool sum = formula.at("agregat") == "somme";
    const json* filter = formula.contains("filtre") ? &formula.at("filtre") : nullptr;
    double total = 0;
    for (const auto& record : records) {
      if (filter && !evaluate_condition(*filter, record)) continue;
      // For example, with three records of which two pass the filter, a count gives 2 and a sum
      // adds `valeur` for those two.
      total += sum ? evaluate_expression(formula.at("valeur"), record) : 1;
    }
    out.push_back({indicator.libelle, indicator.est_montant, total});
  }
  return out;
}

}  // namespace domelia::catalogue
