#pragma once
// Times exchanged with the principal and the devices: milliseconds since 1970, and the ISO text
// written into records and tombstones.
#include <cstdint>
#include <string>

namespace domelia::wifi {

// The system clock in milliseconds since 1970-01-01 UTC (0 if it reads earlier).
std::uint64_t system_now_ms();

// "YYYY-MM-DDTHH:MM:SS.mmmZ" in UTC, proleptic Gregorian calendar.
std::string timestamp_text(std::uint64_t ms);

}  // namespace domelia::wifi
