#pragma once
// Writes made on Wi-Fi devices, pulled from the host and applied to the store. They enter the core
// here, whether or not the principal is unlocked: each acts as the account the host authenticated
// (Gate::device_actor) and needs what the role table gives that account's role, as a write of the
// principal's own window would.
#include <cstddef>

#include <nlohmann/json.hpp>

#include "core/commandes/gate.h"

namespace domelia::commandes {

struct EcrituresAppliquees {
  std::size_t appliquees = 0;  // saved or deleted (a replayed one counts, and changes nothing)
  std::size_t ecartees = 0;    // not a write, unknown table, or a writer the store does not accept
  // The writes that failed to apply, in order: to be tried again first.
  nlohmann::json restantes = nlohmann::json::array();
};

// Applies the pending mutations in order, in one transaction: "upsert" through Save record (the
// mutation's `op_uuid` makes a second arrival change nothing), "delete" through Delete records of
// that one id (an id already deleted and marked changes nothing). A write that fails is given back,
// with the later writes of the same record, to be tried again; the others stay applied.
EcrituresAppliquees appliquer_ecritures_appareils(const Gate& gate, const nlohmann::json& mutations);

}  // namespace domelia::commandes
