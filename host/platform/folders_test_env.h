#pragma once
// A made-up environment for the folder tests.
#include <map>
#include <string>

#include "host/platform/folders.h"

namespace domelia::platform::testing {

inline EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };
}

}  // namespace domelia::platform::testing
