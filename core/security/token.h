#pragma once
#include <string>
#include <string_view>

#include "core/security/random.h"

namespace domelia::security {

// 256 unpredictable bits as 64 lower-case hexadecimal digits (launch token, sessions).
std::string new_token();

// Comparison whose duration does not depend on where the texts differ.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace domelia::security
