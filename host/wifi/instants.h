#pragma once
// Times exchanged with the principal and the devices: milliseconds since 1970. The ISO text written
// into records and tombstones is the store's own (store::format_instant).
#include <cstdint>

namespace domelia::wifi {

// The system clock in milliseconds since 1970-01-01 UTC (0 if it reads earlier).
std::uint64_t system_now_ms();

}  // namespace domelia::wifi
