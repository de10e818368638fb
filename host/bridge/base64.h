#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace domelia::bridge {

// Standard alphabet; white space ignored; decoding stops at the first "="; leftover bits dropped.
// nullopt for any other character.
std::optional<std::string> decode_base64(std::string_view text);
std::string encode_base64(std::string_view bytes);

inline constexpr const char* kInvalidBase64 = "Caractère base64 invalide";

}  // namespace domelia::bridge
