/*
 * Maps the SHA-256 hex of each session token to its account id, with a deque keeping those keys in
 * opening order so the oldest can be dropped. Every method hashes the caller's token before taking
 * mutex_, so the raw token is never stored and the hashing runs outside the lock.
 */
#include "core/comptes/sessions.h"

#include <algorithm>

#include "core/security/sha256.h"
#include "core/security/token.h"

namespace domelia::comptes {

std::string Sessions::open(const std::string& compte_id) {
  std::string session = security::new_token();
  const std::string key = security::sha256_hex(session);
  std::lock_guard lock(mutex_);
  accounts_[key] = compte_id;
  order_.push_back(key);
  // With kLimit 64, opening a 65th session erases the front key, the oldest still live, from both
  // containers.
  while (order_.size() > kLimit) {
    accounts_.erase(order_.front());
    order_.pop_front();
  }
  return session;
}

std::optional<std::string> Sessions::account_of(const std::string& session) const {
  if (session.empty()) return std::nullopt;
  const std::string key = security::sha256_hex(session);
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(key);
  if (it == accounts_.end()) return std::nullopt;
  return it->second;
}

void Sessions::close(const std::string& session) {
  if (session.empty()) return;
  const std::string key = security::sha256_hex(session);
  std::lock_guard lock(mutex_);
  // The deque is scanned only when the map actually held the key.
  if (accounts_.erase(key) > 0) order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
}

void Sessions::close_account(const std::string& compte_id) {
  std::lock_guard lock(mutex_);
  for (auto it = accounts_.begin(); it != accounts_.end();) {
    if (it->second == compte_id) {
      order_.erase(std::remove(order_.begin(), order_.end(), it->first), order_.end());
      it = accounts_.erase(it);
    } else {
      ++it;
    }
  }
}

std::size_t Sessions::size() const {
  std::lock_guard lock(mutex_);
  return accounts_.size();
}

}  // namespace domelia::comptes
