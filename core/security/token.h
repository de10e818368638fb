#pragma once
#include <string>
#include <string_view>

namespace domelia::security {

// 256 unpredictable bits as 64 lower-case hexadecimal digits (launch token, Wi-Fi session token).
std::string new_token();

// Lower-case hexadecimal text of `n` random bytes.
std::string random_hex(std::size_t n);

// Comparison whose duration does not depend on where the texts differ.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace domelia::security
