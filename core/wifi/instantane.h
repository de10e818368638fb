#pragma once
// The data handed to the Wi-Fi host for the devices: the Structure profile, every account (hashes
// included: the host checks devices' logins), the invitations, the five module tables without
// training records, and the deletion markers. Built in one read, so it is one consistent state.
#include <nlohmann/json.hpp>

#include "core/store/store.h"

namespace domelia::wifi {

nlohmann::json construire_instantane(store::Store& store);

}  // namespace domelia::wifi
