#pragma once
#include <string>
#include <string_view>

namespace domelia::security {

// SHA-256 of the bytes, 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace domelia::security
