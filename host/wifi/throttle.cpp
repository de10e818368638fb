#include "host/wifi/throttle.h"

#include <algorithm>

namespace domelia::wifi {

std::optional<std::uint64_t> LoginThrottle::blocked_minutes(const std::string& identifiant, const std::string& address,
                                                            std::uint64_t now) const {
  auto it = entries_.find({identifiant, address});
  if (it == entries_.end() || it->second.blocked_until <= now) return std::nullopt;
  std::uint64_t left = it->second.blocked_until - now;
  return std::max<std::uint64_t>(1, (left + 59999) / 60000);
}

void LoginThrottle::record_failure(const std::string& identifiant, const std::string& address, std::uint64_t now) {
  auto key = std::make_pair(identifiant, address);
  if (!entries_.count(key)) make_room(now);
  Entry& e = entries_[key];
  ++e.failures;
  e.last_failure = now;
  if (e.failures >= kFailuresBeforeBlock) {
    unsigned doublings = std::min(e.failures - kFailuresBeforeBlock, 8u);
    e.blocked_until = now + std::min(kFirstBlockMs << doublings, kLongestBlockMs);
  }
}

void LoginThrottle::record_success(const std::string& identifiant, const std::string& address) {
  entries_.erase({identifiant, address});
}

// Keeps the table bounded: entries no longer blocking go first, oldest failure first.
void LoginThrottle::make_room(std::uint64_t now) {
  if (entries_.size() < kThrottleEntries) return;
  auto victim = entries_.end();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    bool free_it = it->second.blocked_until <= now;
    bool free_victim = victim != entries_.end() && victim->second.blocked_until <= now;
    if (victim == entries_.end() || (free_it && !free_victim) ||
        (free_it == free_victim && it->second.last_failure < victim->second.last_failure)) {
      victim = it;
    }
  }
  entries_.erase(victim);
}

std::string LoginThrottle::message(std::uint64_t minutes) {
  return "Trop de tentatives de connexion : réessayez dans " + std::to_string(minutes) + " minute(s).";
}

}  // namespace domelia::wifi
