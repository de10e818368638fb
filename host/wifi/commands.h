#pragma once
// The six Wi-Fi host commands of the local bridge. Their results are JSON texts, as the interface
// parses them.
#include "host/bridge/commands.h"
#include "host/wifi/server.h"

namespace domelia::wifi {

void register_wifi_commands(bridge::CommandRegistry& registry, WifiServer& server);

}  // namespace domelia::wifi
