/*
 * Bounds JSON read from outside, both before and after parsing. A text is first checked for size
 * and bracket depth by one character scan. Only then does it go to nlohmann's non-throwing parse,
 * which yields a discarded value on failure. A parsed record must be a flat object of scalars,
 * except for one bounded list of flat pay lines, and any version must be a non-negative integer. A
 * profile may also hold lists of scalars, and each refusal is a French sentence naming the key,
 * cut to 40 characters.
 */
#include "core/json/bornes.h"

#include <algorithm>

namespace domelia::json_bounds {

bool depth_within(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      // A backslash escapes whatever comes next, so an escaped quote does not end the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      // Stops at the first opener past the limit: with limit 2, {"a":[1,{"b":2}]} fails at the
      // inner brace, depth 3.
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      // Brackets are counted, not matched; whether the text is well formed is left to the parser.
      --depth;
    }
  }
  return true;
}

namespace {

// Size is checked first, so an over-long text is never scanned.
bool readable(std::string_view text) { return text.size() <= kMaxBytes && depth_within(text); }

bool scalar(const nlohmann::json& v) { return !v.is_object() && !v.is_array(); }
bool scalar(const nlohmann::ordered_json& v) { return !v.is_object() && !v.is_array(); }

// Keys are shown cut short: they come from outside.
std::string shown_key(const std::string& key) {
  std::string out;
  std::size_t count = 0;
  for (char c : key) {
    // Continuation bytes (10xxxxxx) do not start a character. At the start of the 41st character,
    // the first 40 are kept and an ellipsis is added.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++count > 40) return out + "…";
    out += c;
  }
  return out;
}

// The one list a record may hold: a staff record's pay lines, each a flat object of scalars.
template <class Json>
bool pay_lines(const std::string& key, const Json& value) {
  // Only the kPayLines key can qualify. An empty array passes, and more than kMaxPayLines lines
  // fail.
  if (key != kPayLines || !value.is_array() || value.size() > kMaxPayLines) return false;
  for (const auto& line : value) {
    if (!line.is_object()) return false;
    for (const auto& [k, v] : line.items()) {
      // A member of a line that is an array or an object makes the whole list fail.
      if (!scalar(v)) return false;
    }
  }
  return true;
}

template <class Json>
std::optional<std::string> refusal_of(const Json& record) {
  if (!record.is_object()) return std::string("L'enregistrement doit être un objet.");
  for (const auto& [key, value] : record.items()) {
    // The first member that is neither a scalar nor valid pay lines decides the refusal.
    if (!scalar(value) && !pay_lines(key, value))
      return "Enregistrement refusé : le champ « " + shown_key(key) + " » n'est pas une valeur simple.";
  }
  auto version = record.find("version_enregistrement");
  if (version != record.end() && !version->is_null()) {
    // A float such as 1.0 or a negative integer is not whole; an absent or null version skips this
    // check.
    const bool whole = version->is_number_unsigned() ||
                       (version->is_number_integer() && version->template get<std::int64_t>() >= 0);
    // The || short-circuits, so get<uint64_t> is only reached for a non-negative integer.
    if (!whole || version->template get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxVersion))
      return std::string("Enregistrement refusé : la version doit être un entier de 0 à 9007199254740991.");
  }
  return std::nullopt;
}

}  // namespace

nlohmann::json parse(std::string_view text) {
  if (!readable(text)) return nlohmann::json(nlohmann::json::value_t::discarded);
  // With exceptions off, malformed text yields a discarded value instead of throwing.
  return nlohmann::json::parse(text, nullptr, false);
}

nlohmann::ordered_json parse_ordered(std::string_view text) {
  if (!readable(text)) return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
  return nlohmann::ordered_json::parse(text, nullptr, false);
}

std::optional<std::string> record_refusal(const nlohmann::json& record) { return refusal_of(record); }
std::optional<std::string> record_refusal(const nlohmann::ordered_json& record) { return refusal_of(record); }

std::optional<std::string> profile_refusal(const nlohmann::json& profile) {
  if (!profile.is_object()) return std::string("Le profil de la structure doit être un objet.");
  for (const auto& [key, value] : profile.items()) {
    if (scalar(value)) continue;
    // all_of is true on an empty range, so an empty list passes.
    if (value.is_array() && std::all_of(value.begin(), value.end(), [](const nlohmann::json& v) { return scalar(v); }))
      continue;
    return "Profil de la structure refusé : le champ « " + shown_key(key) + " » n'est pas une valeur simple.";
  }
  return std::nullopt;
}

}  // namespace domelia::json_bounds
