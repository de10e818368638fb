#pragma once
// Lower-case hexadecimal, two digits per byte: salts, hashes, tokens.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace domelia::security {

using Bytes = std::vector<std::uint8_t>;

std::string to_hex(const std::uint8_t* data, std::size_t size);
inline std::string to_hex(const Bytes& bytes) { return to_hex(bytes.data(), bytes.size()); }

// Reads hexadecimal text (either case); nothing when its length is odd or a character is not a digit.
std::optional<Bytes> from_hex(std::string_view text);

}  // namespace domelia::security
