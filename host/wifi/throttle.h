#pragma once
// Brakes on guessing over the LAN. The device computes the PIN hash, so the cost of the hash slows
// only honest devices; the host has to count the failures itself, per address, per account and
// for everyone at once, so that changing address or spreading the guesses gains nothing.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "host/net/limits.h"

namespace domelia::wifi {

// Failures counted per key: from the `threshold`-th, blocks for 1 minute, doubling up to 15.
// The table stays bounded (entries no longer blocking leave first, oldest failure first).
class FailureBrake {
 public:
  explicit FailureBrake(unsigned threshold) : threshold_(threshold) {}
  std::optional<std::uint64_t> blocked_minutes(const std::string& key, std::uint64_t now) const;
  void record_failure(const std::string& key, std::uint64_t now);
  void forget(const std::string& key) { entries_.erase(key); }
  bool knows(const std::string& key) const { return entries_.count(key) > 0; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    unsigned failures = 0;
    std::uint64_t blocked_until = 0;
    std::uint64_t last_failure = 0;
  };
  void make_room(std::uint64_t now);
  unsigned threshold_;
  std::map<std::string, Entry> entries_;
};

// Events of the last minute; at the limit, everyone waits until the oldest is a minute old.
class MinuteRate {
 public:
  explicit MinuteRate(unsigned limit) : limit_(limit) {}
  // Minutes (1) to wait while the last minute is full; otherwise nothing.
  std::optional<std::uint64_t> full(std::uint64_t now) const;
  void count(std::uint64_t now);

 private:
  unsigned limit_;
  std::deque<std::uint64_t> times_;
};

class LoginThrottle {
 public:
  // Whole minutes left (at least 1) while this identifiant is refused from this address: its own
  // failures there, the account's failures from every address, or too many logins from everyone.
  std::optional<std::uint64_t> blocked_minutes(const std::string& identifiant, const std::string& address,
                                               std::uint64_t now) const;
  // Every attempt counts towards the rate of all logins.
  void record_attempt(std::uint64_t now) { all_.count(now); }
  // A wrong PIN or password: from the fifth, blocks for 1 minute, doubling up to 15 minutes.
  void record_failure(const std::string& identifiant, const std::string& address, std::uint64_t now);
  void record_success(const std::string& identifiant, const std::string& address);
  std::size_t size() const { return per_address_.size(); }

  static std::string message(std::uint64_t minutes);

 private:
  FailureBrake per_address_{net::limits::kFailuresBeforeBlock};
  FailureBrake per_account_{net::limits::kAccountFailuresBeforeBlock};
  MinuteRate all_{net::limits::kLoginsPerMinute};
};

// Invitation codes are six digits: wrong codes are braked per address and for everyone. Only wrong
// codes count, and the brake for everyone holds back the addresses that guessed wrong, not a phone
// that has not tried yet: a few devices flooding wrong codes do not keep a new phone from joining.
// Fresh addresses get a small budget of their own while the brake is on, so changing address for
// every guess still gains little (at most kJoinFreshFailuresPerMinute more guesses a minute).
class JoinThrottle {
 public:
  std::optional<std::uint64_t> blocked_minutes(const std::string& address, std::uint64_t now) const;
  void record_wrong_code(const std::string& address, std::uint64_t now);

  static std::string message(std::uint64_t minutes);

 private:
  FailureBrake per_address_{net::limits::kJoinFailuresPerAddress};
  MinuteRate all_{net::limits::kJoinFailuresPerMinute};
  MinuteRate fresh_{net::limits::kJoinFreshFailuresPerMinute};
};

}  // namespace domelia::wifi
