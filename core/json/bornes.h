#pragma once
// The bounds of every JSON text the core reads from outside: bridge bodies, restored backups, Sync
// packages, imported rows, device writes, the Wi-Fi state file. nlohmann's parser, and every copy or
// print of what it built, recurse once per level, so a text nested deeper than kMaxDepth never reaches
// it; a text longer than kMaxBytes is not read at all. Records are flat objects of scalars, their
// versions integers a browser still reads exactly.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace domelia::json_bounds {

// Deepest nesting of arrays and objects accepted (a record sits at depth 4 in a Sync package).
inline constexpr int kMaxDepth = 64;
// Longest text read: the largest document the bridge accepts (a backup of a big household).
inline constexpr std::size_t kMaxBytes = 256u * 1024u * 1024u;
// A record is flat, but for one member: a staff record's pay lines, a list of flat objects.
inline constexpr const char* kPayLines = "paiements";
inline constexpr std::size_t kMaxPayLines = 1200;
// 2^53 - 1: the largest integer a browser's Number holds exactly.
inline constexpr std::int64_t kMaxVersion = (std::int64_t{1} << 53) - 1;

// True when no array or object in `text` is nested deeper than `limit` (strings are skipped).
bool depth_within(std::string_view text, int limit = kMaxDepth);

// `text` parsed, or a discarded value when it is not JSON, nests too deep or is too long.
nlohmann::json parse(std::string_view text);
nlohmann::ordered_json parse_ordered(std::string_view text);

// Why `record` is not a flat object of scalars (pay lines aside) with a sound version, as one French sentence; nothing
// when it is one. `version_enregistrement`, when present, is an integer from 0 to kMaxVersion.
std::optional<std::string> record_refusal(const nlohmann::json& record);
std::optional<std::string> record_refusal(const nlohmann::ordered_json& record);

// The same for the Structure profile: members are scalars or lists of scalars (the levels list).
std::optional<std::string> profile_refusal(const nlohmann::json& profile);

}  // namespace domelia::json_bounds
