/*
 * Parses the embedded command contract once into declarations keyed by command name, and checks
 * each declaration's required access and argument types while parsing. `check_arguments` walks one
 * declaration's arguments in the order the file lists them and returns the first refusal. That
 * refusal is a missing required argument, a value of the wrong type, length or range, or a list
 * element of the wrong kind. Arguments in `args` that the declaration does not list are not
 * examined.
 */
#include "core/commandes/contrat.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace domelia::catalogue {
extern const unsigned char commandes_json[];
extern const std::size_t commandes_json_size;
}  // namespace domelia::catalogue

namespace domelia::commandes::contrat {

using nlohmann::json;
using nlohmann::ordered_json;

// ordered_json keeps the file's argument order, which fixes which refusal comes first. A "liste"
// type is accepted only together with `elements`. Any unknown value throws invalid_argument when
// `declarations()` is first called.
std::map<std::string, Declaration> parse(std::string_view json_text) {
  const auto root = ordered_json::parse(json_text);
  std::map<std::string, Declaration> out;
  for (const auto& [name, entry] : root.at("commandes").items()) {
    Declaration d;
    d.exige = entry.at("exige").get<std::string>();
    // Only a permission requirement carries a permission name and a refusal text, and both are
    // then mandatory.
    if (d.exige == "permission") {
      d.permission = entry.at("permission").get<std::string>();
      d.refus = entry.at("refus").get<std::string>();
    } else if (d.exige != "aucune" && d.exige != "session" && d.exige != "appareil" && d.exige != "systeme") {
      throw std::invalid_argument("exige inconnu pour " + name + " : " + d.exige);
    }
    d.arguments = entry.value("arguments", ordered_json::object());
    for (const auto& [key, rule] : d.arguments.items()) {
      const auto type = rule.at("type").get<std::string>();
      const bool known = type == "texte" || type == "booleen" || type == "entier" || type == "objet" ||
                         type == "valeur" || (type == "liste" && rule.contains("elements"));
      if (!known) throw std::invalid_argument("argument " + key + " de " + name + " : type " + type + " inconnu");
    }
    out.emplace(name, std::move(d));
  }
  return out;
}

const std::map<std::string, Declaration>& declarations() {
  static const auto parsed = parse(std::string_view(reinterpret_cast<const char*>(catalogue::commandes_json),
                                                    catalogue::commandes_json_size));
  return parsed;
}

const Declaration* declaration(const std::string& name) {
  const auto& all = declarations();
  auto it = all.find(name);
  return it == all.end() ? nullptr : &it->second;
}

namespace {

// Counts UTF-8 code points by skipping continuation bytes: "été" is five bytes but three
// characters.
std::size_t characters(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// ["a", "b", "c"] gives "a, b ou c", a single value gives just that value, and an empty list gives
// "".
std::string either(const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += i + 1 == values.size() ? " ou " : ", ";
    out += values[i];
  }
  return out;
}

// The refusal of the first element of a list that is not of the declared kind, or "".
std::string element_refusal(const std::string& key, const ordered_json& rule, const json& list) {
  if (!rule.contains("elements")) return {};
  // Any `elements` value other than "texte" means every element must be an object.
  const bool texts = rule.at("elements").get<std::string>() == "texte";
  for (const auto& element : list) {
    if (texts ? element.is_string() : element.is_object()) continue;
    // The rule's `message_element` replaces the built sentence when it is present.
    return rule.value("message_element", "Argument invalide : chaque élément de " + key + " doit être " +
                                             (texts ? "un texte." : "un objet."));
  }
  return {};
}

// The refusal of one argument's value (present and not null), or "" when it is acceptable.
std::string refusal_of(const std::string& key, const ordered_json& rule, const json& value) {
  const std::string invalid = "Argument invalide : " + key;
  const std::string type = rule.at("type").get<std::string>();
  if (type == "texte") {
    if (!value.is_string()) return invalid + " doit être un texte.";
    const auto& text = value.get_ref<const std::string&>();
    // The maximum counts characters, not bytes.
    if (auto max = rule.find("max"); max != rule.end() && characters(text) > max->get<std::size_t>())
      return invalid + " dépasse " + std::to_string(max->get<std::size_t>()) + " caractères.";
    // An empty text skips the allowed-values check, so "" passes even when `valeurs` is set.
    if (auto values = rule.find("valeurs"); values != rule.end() && !text.empty()) {
      const auto allowed = values->get<std::vector<std::string>>();
      if (std::find(allowed.begin(), allowed.end(), text) == allowed.end())
        return invalid + " doit valoir " + either(allowed) + ".";
    }
    return {};
  }
  if (type == "booleen") return value.is_boolean() ? std::string() : invalid + " doit être vrai ou faux.";
  if (type == "entier") {
    // Missing bounds cover the whole int64 range, and the step defaults to 1.
    const auto min = rule.value("min", std::numeric_limits<std::int64_t>::min());
    const auto max = rule.value("max", std::numeric_limits<std::int64_t>::max());
    const auto step = rule.value("multiple_de", std::int64_t{1});
    // The sentence states the range only when both bounds are declared. For min 1, max 10 and a
    // step of 2, the value 4 passes, while 5 or 12 gives "doit être un entier entre 1 et 10."
    const std::string bounds = rule.contains("min") && rule.contains("max")
                                   ? invalid + " doit être un entier entre " + std::to_string(min) + " et " +
                                         std::to_string(max) + "."
                                   : invalid + " doit être un entier.";
    if (!value.is_number_integer()) return bounds;
    // An unsigned value above the int64 maximum is refused here, so `get<std::int64_t>` only ever
    // receives values it can hold.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
      return bounds;
    const auto n = value.get<std::int64_t>();
    if (n < min || n > max || n % step != 0) return bounds;
    return {};
  }
  if (type == "objet") return value.is_object() ? std::string() : invalid + " doit être un objet.";
  if (type == "liste") return value.is_array() ? std::string() : invalid + " doit être une liste.";
  return {};  // valeur: the command checks it
}

}  // namespace

Status check_arguments(const Declaration& declaration, const json& args) {
  for (const auto& [key, rule] : declaration.arguments.items()) {
    auto it = args.find(key);
    std::string refusal;
    if (it == args.end() || it->is_null()) {
      if (rule.value("obligatoire", false)) refusal = "Argument manquant : " + key + ".";
    } else {
      refusal = refusal_of(key, rule, *it);
    }
    // The rule's `message` replaces the type or missing-argument refusal but not the element
    // refusal.
    if (!refusal.empty()) return Status::failure(rule.value("message", refusal));
    // The element check runs for any array value whose rule names `elements`, after the value
    // itself has been accepted.
    if (it != args.end() && it->is_array())
      if (auto bad = element_refusal(key, rule, *it); !bad.empty()) return Status::failure(bad);
  }
  return Status::success();
}

}  // namespace domelia::commandes::contrat
