#pragma once
// Instants as the store writes them: ISO 8601 UTC with milliseconds and a final "Z".
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace domelia::store {

std::int64_t to_millis(std::chrono::system_clock::time_point t);
std::string format_instant(std::int64_t millis_since_1970);
std::string format_instant(std::chrono::system_clock::time_point t);
// Reads back exactly the form written above; anything else gives nothing.
std::optional<std::int64_t> parse_instant(std::string_view text);

// A random UUID, version 4, lower case with hyphens.
std::string new_uuid();

}  // namespace domelia::store
