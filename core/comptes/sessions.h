#pragma once
// Open sessions of the principal installation, in memory only: a restart of the program locks every
// window. A session names an account by its `id`; the account is checked again at every command,
// so a revoked account loses its sessions at once.
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace domelia::comptes {

class Sessions {
 public:
  // Enough for every window one person can keep open; beyond it the oldest session closes.
  static constexpr std::size_t kLimit = 64;

  // A new session for the account: 256 random bits as 64 lower-case hexadecimal digits.
  std::string open(const std::string& compte_id);
  // The account id of a live session; nothing for an empty, unknown or closed one.
  std::optional<std::string> account_of(const std::string& session) const;
  void close(const std::string& session);
  // Every session of the account: a revoked account's sessions end for good, whatever happens next.
  void close_account(const std::string& compte_id);
  std::size_t size() const;

 private:
  // Keyed by the SHA-256 of the session id: a lookup's timing tells nothing about the live ids.
  mutable std::mutex mutex_;
  std::map<std::string, std::string> accounts_;
  std::deque<std::string> order_;
};

}  // namespace domelia::comptes
