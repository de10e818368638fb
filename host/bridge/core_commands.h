#pragma once
// The core commands of the local bridge (group "local"): records, samples, counts, journal, structure
// profile and internal values. Every one of them goes through one gate (see core_commands.cpp) where the
// session and role check sits.
#include "core/store/store.h"
#include "host/bridge/commands.h"

namespace domelia::bridge {

void register_core_commands(CommandRegistry& registry, store::Store& store);

}  // namespace domelia::bridge
