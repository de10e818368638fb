#pragma once
// Brake on guessing PINs over the LAN: the device computes the PIN hash, so the cost of the hash
// slows only honest devices; the host has to count the failures itself.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace domelia::wifi {

inline constexpr unsigned kFailuresBeforeBlock = 5;
inline constexpr std::uint64_t kFirstBlockMs = 60000;
inline constexpr std::uint64_t kLongestBlockMs = 15 * 60000;
inline constexpr std::size_t kThrottleEntries = 4096;

class LoginThrottle {
 public:
  // Whole minutes left (at least 1) while this identifiant is refused from this address.
  std::optional<std::uint64_t> blocked_minutes(const std::string& identifiant, const std::string& address,
                                               std::uint64_t now) const;
  // A wrong PIN or password: from the fifth, blocks for 1 minute, doubling up to 15 minutes.
  void record_failure(const std::string& identifiant, const std::string& address, std::uint64_t now);
  void record_success(const std::string& identifiant, const std::string& address);
  std::size_t size() const { return entries_.size(); }

  static std::string message(std::uint64_t minutes);

 private:
  struct Entry {
    unsigned failures = 0;
    std::uint64_t blocked_until = 0;
    std::uint64_t last_failure = 0;
  };
  void make_room(std::uint64_t now);
  std::map<std::pair<std::string, std::string>, Entry> entries_;
};

}  // namespace domelia::wifi
