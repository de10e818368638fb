/*
 * FailureBrake counts failures per key and blocks a key for a growing time, while MinuteRate
 * counts events over a sliding minute. LoginThrottle asks two brakes, one per identifiant and
 * address and one per account, plus the shared login rate, and reports the longest wait.
 * JoinThrottle brakes wrong codes per address and for everyone, with a separate rate for addresses
 * it has not seen yet. Each call takes the time in milliseconds from the caller.
 */
#include "host/wifi/throttle.h"

#include <algorithm>

namespace domelia::wifi {

namespace {
constexpr std::uint64_t kMinuteMs = 60000;

// An empty value means not blocked, so when both are set the larger wait wins.
std::optional<std::uint64_t> longest(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::max(*a, *b);
}

// The key of one identifiant from one address; an address never holds a line break.
std::string pair_key(const std::string& identifiant, const std::string& address) { return address + "\n" + identifiant; }
}  // namespace

std::optional<std::uint64_t> FailureBrake::blocked_minutes(const std::string& key, std::uint64_t now) const {
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.blocked_until <= now) return std::nullopt;
  std::uint64_t left = it->second.blocked_until - now;
  // The remaining time is rounded up to whole minutes: 90000 ms left gives (90000 + 59999) / 60000
  // = 2, and 1 ms left gives 1.
  return std::max<std::uint64_t>(1, (left + kMinuteMs - 1) / kMinuteMs);
}

void FailureBrake::record_failure(const std::string& key, std::uint64_t now) {
  // Room is made only for a new key, so updating a key already in the table never evicts another
  // entry.
  if (!entries_.count(key)) make_room(now);
  Entry& e = entries_[key];
  ++e.failures;
  e.last_failure = now;
  if (e.failures >= threshold_) {
    // The number of doublings is failures minus threshold, capped at 8 so the shift stays small.
    // With threshold 5, the fifth failure blocks for kFirstBlockMs, the sixth for twice that, and
    // so on up to kLongestBlockMs. Each block runs from the time of the latest failure.
    unsigned doublings = std::min(e.failures - threshold_, 8u);
    e.blocked_until = now + std::min(net::limits::kFirstBlockMs << doublings, net::limits::kLongestBlockMs);
  }
}

void FailureBrake::make_room(std::uint64_t now) {
  // Eviction happens only once the table holds kThrottleEntries.
  if (entries_.size() < net::limits::kThrottleEntries) return;
  auto victim = entries_.end();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    bool free_it = it->second.blocked_until <= now;
    bool free_victim = victim != entries_.end() && victim->second.blocked_until <= now;
    // An entry that no longer blocks is preferred over one that still blocks; between two of the
    // same kind, the one with the older last failure goes.
    if (victim == entries_.end() || (free_it && !free_victim) ||
        (free_it == free_victim && it->second.last_failure < victim->second.last_failure)) {
      victim = it;
    }
  }
  entries_.erase(victim);
}

std::optional<std::uint64_t> MinuteRate::full(std::uint64_t now) const {
  // The deque holds the newest times, so the limit is reached while the oldest is under a minute
  // old. With limit 3 and times 0, 10, 20, it is full at 59999 and free at 60000. This const check
  // never prunes the deque; count does.
  if (times_.size() < limit_ || times_.front() + kMinuteMs <= now) return std::nullopt;
  return 1;
}

void MinuteRate::count(std::uint64_t now) {
  while (!times_.empty() && (times_.front() + kMinuteMs <= now || times_.size() >= limit_)) times_.pop_front();
  times_.push_back(now);
}

std::optional<std::uint64_t> LoginThrottle::blocked_minutes(const std::string& identifiant, const std::string& address,
                                                            std::uint64_t now) const {
  // A block from any of the three sources refuses the login, and the longest wait is reported.
  return longest(longest(per_address_.blocked_minutes(pair_key(identifiant, address), now),
                         per_account_.blocked_minutes(identifiant, now)),
                 all_.full(now));
}

void LoginThrottle::record_failure(const std::string& identifiant, const std::string& address, std::uint64_t now) {
  // Failures do not count toward the shared rate; record_attempt feeds that rate separately.
  per_address_.record_failure(pair_key(identifiant, address), now);
  per_account_.record_failure(identifiant, now);
}

void LoginThrottle::record_success(const std::string& identifiant, const std::string& address) {
  // A success clears both brakes for this pair and this account, but not the shared login rate.
  per_address_.forget(pair_key(identifiant, address));
  per_account_.forget(identifiant);
}

std::string LoginThrottle::message(std::uint64_t minutes) {
  return "Trop de tentatives de connexion : réessayez dans " + std::to_string(minutes) + " minute(s).";
}

std::optional<std::uint64_t> JoinThrottle::blocked_minutes(const std::string& address, std::uint64_t now) const {
  auto own = per_address_.blocked_minutes(address, now);
  auto everyone = all_.full(now);
  if (!everyone) return own;
  // The brake for everyone is on: an address that already guessed wrong waits; a fresh one may try
  // while the fresh addresses' own budget lasts.
  return longest(own, per_address_.knows(address) ? everyone : fresh_.full(now));
}

void JoinThrottle::record_wrong_code(const std::string& address, std::uint64_t now) {
  // The fresh budget is charged only while the shared brake is on and the address is still
  // unknown. The check runs before record_failure makes the address known, so this order matters.
  if (all_.full(now) && !per_address_.knows(address)) fresh_.count(now);
  per_address_.record_failure(address, now);
  all_.count(now);
}

std::string JoinThrottle::message(std::uint64_t minutes) {
  return "Trop de codes d'invitation essayés : réessayez dans " + std::to_string(minutes) + " minute(s).";
}

}  // namespace domelia::wifi
