#pragma once
// JSON from outside the program: nesting is bounded before anything copies or prints it, since
// copying and printing a JSON value recurse once per level.
#include <string_view>

#include <nlohmann/json.hpp>

namespace domelia::net {

inline constexpr int kMaxJsonDepth = 64;

// True when no array or object in `text` is nested deeper than `limit` (strings are skipped).
bool json_depth_within(std::string_view text, int limit = kMaxJsonDepth);

// Parses `text`; a discarded value when it is not JSON or nests too deep.
nlohmann::json parse_bounded_json(std::string_view text);

}  // namespace domelia::net
