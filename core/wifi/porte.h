#pragma once
// The one door the sharing controller goes through: the gate's system commands, run as the system
// actor. The gate implements it; the controller knows nothing else of the commands.
#include <string>

#include <nlohmann/json.hpp>

#include "core/result/result.h"

namespace domelia::wifi {

class PorteSysteme {
 public:
  virtual ~PorteSysteme() = default;
  virtual Result<nlohmann::json> run_system(const std::string& name, const nlohmann::json& args) const = 0;
};

}  // namespace domelia::wifi
