#pragma once
// Reading members of the JSON the principal and the devices send: a member of the wrong type
// counts as absent, never as an error.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace domelia::wifi {

using Json = nlohmann::json;

inline const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The member when it is a text, else `fallback`.
inline std::string text_of(const Json& object, const char* key, const std::string& fallback = {}) {
  const Json* m = member(object, key);
  return m && m->is_string() ? m->get<std::string>() : fallback;
}

// True only for the JSON value true.
inline bool is_true(const Json& object, const char* key) {
  const Json* m = member(object, key);
  return m && m->is_boolean() && m->get<bool>();
}

inline std::optional<std::uint64_t> non_negative_integer(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(value.get<std::int64_t>());
  return std::nullopt;
}

inline std::optional<std::uint64_t> integer_of(const Json& object, const char* key) {
  const Json* m = member(object, key);
  return m ? non_negative_integer(*m) : std::nullopt;
}

}  // namespace domelia::wifi
