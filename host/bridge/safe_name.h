#pragma once
#include <string>
#include <string_view>

namespace domelia::bridge {

// Folder and file names that can never leave the folder they are written into.
std::string safe_name(std::string_view name, std::string_view fallback);

}  // namespace domelia::bridge
