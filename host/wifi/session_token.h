#pragma once
// Wi-Fi session tokens. The device holds the token; the host keeps only its SHA-256 digest, so that
// neither the state file nor the principal's screens carry a usable credential.
#include <string>
#include <string_view>

namespace domelia::wifi {

// 256 unpredictable bits as 64 lower-case hexadecimal digits.
std::string new_session_token();

// SHA-256 of the token, 64 lower-case hexadecimal digits.
std::string token_digest(std::string_view token);

}  // namespace domelia::wifi
