#pragma once
// What the Wi-Fi host accepted, pulled and applied to the store: writes made on devices, first
// accesses and invitation states. They enter the core here, through the gate, as one system command
// run by the core's system actor whether or not the principal is unlocked: one transaction per batch.
// A device write acts as the account the host authenticated; the gate checks that account against
// the device actor of catalogue/roles.json (Gate::device_actor) in that same transaction. Nothing the
// host acknowledged is dropped: each entry is stored, journalled as refused with its reason, or given
// back to be tried again.
#include "core/commandes/gate.h"
#include "core/wifi/ecritures.h"

namespace domelia::commandes {

// The system command that applies them, `kAppliquerEcrituresAppareils` (core/wifi/ecritures.h), is
// registered by `add_device_write_commands` (gate.h).
}  // namespace domelia::commandes
