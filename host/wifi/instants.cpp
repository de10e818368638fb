/*
 * Reads the system clock as milliseconds since the epoch, clamping earlier readings to 0 so the
 * unsigned result cannot wrap.
 */
#include "host/wifi/instants.h"

#include <chrono>

#include "core/store/instant.h"

namespace domelia::wifi {

std::uint64_t system_now_ms() {
  const std::int64_t ms = store::to_millis(std::chrono::system_clock::now());
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace domelia::wifi
