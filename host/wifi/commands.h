#pragma once
// The six Wi-Fi host commands of the local bridge, for an unlocked owner's session. Their results are
// JSON texts. The interface drives sharing through the core's commands (core/partage); these stay for
// tools and tests that speak to the server directly.
#include "host/bridge/commands.h"
#include "host/wifi/server.h"

namespace domelia::wifi {

void register_wifi_commands(bridge::CommandRegistry& registry, WifiServer& server);

}  // namespace domelia::wifi
