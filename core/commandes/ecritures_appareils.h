#pragma once
// What the Wi-Fi host accepted, pulled and applied to the store: writes made on devices, first
// accesses and invitation states. They enter the core here, through the gate, as one system command
// run by the core's system actor whether or not the principal is unlocked: one transaction per batch.
// A device write acts as the account the host authenticated; the gate checks that account against
// the device actor of catalogue/roles.json (Gate::device_actor) in that same transaction. Nothing the
// host acknowledged is dropped: each entry is stored, journalled as refused with its reason, or given
// back to be tried again.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/commandes/gate.h"

namespace domelia::commandes {

// The journal's action for a device write the store will never take (unknown table, author revoked
// or without the right); the entry names the table and record and gives the reason.
inline constexpr const char* kEcritureRefusee = "ECRITURE_APPAREIL_REFUSEE";

struct EcrituresAppliquees {
  std::size_t appliquees = 0;  // device writes saved or deleted (a replayed one counts, and changes nothing)
  std::size_t refusees = 0;    // journalled with their reason, in the same transaction
  // The entries that failed to apply, in order: to be tried again first.
  nlohmann::json restantes = nlohmann::json::array();
};

// The system command: {mutations} -> {appliquees, refusees, restantes}.
inline constexpr const char* kAppliquerEcrituresAppareils = "appliquer_ecritures_appareils";

// Applies the pulled entries in order, through the gate's system command: "upsert" through Save
// record (the mutation's `op_uuid` makes a second arrival change nothing), "delete" through Delete
// records of that one id (an id already deleted and marked changes nothing), "premier_acces" and
// "invitation" into the accounts and the invitations. A write the store refuses for a while is given
// back, with the later writes of the same record, to be tried again; the others stay applied. When the
// batch cannot be stored at all, every entry is given back.
EcrituresAppliquees appliquer_ecritures_appareils(const Gate& gate, const nlohmann::json& mutations);

}  // namespace domelia::commandes
