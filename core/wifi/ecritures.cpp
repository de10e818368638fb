#include "core/wifi/ecritures.h"

#include <utility>

namespace domelia::wifi {

using nlohmann::json;

EcrituresAppliquees appliquer_ecritures_appareils(const PorteSysteme& porte, const json& mutations) {
  EcrituresAppliquees result;
  if (!mutations.is_array() || mutations.empty()) return result;
  auto done = porte.run_system(kAppliquerEcrituresAppareils, {{"mutations", mutations}});
  if (!done) {
    // Nothing was committed: every entry is kept, the refused ones to be journalled next time.
    result.restantes = mutations;
    return result;
  }
  result.appliquees = done.value["appliquees"].get<std::size_t>();
  result.refusees = done.value["refusees"].get<std::size_t>();
  result.restantes = std::move(done.value["restantes"]);
  return result;
}

}  // namespace domelia::wifi
