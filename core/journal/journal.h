#pragma once
// The append-only audit journal. Appends hold the store's write lock, so they are serialised, and each
// instant is strictly later than the head's: a clock stepping back or two appends in one millisecond
// cannot reorder the chain, which is walked in ascending `horodatage`.
#include <chrono>
#include <optional>
#include <vector>

#include "core/journal/chain.h"
#include "core/store/store.h"

namespace domelia::journal {

// Inside an open write transaction (Save record, Delete records and the other writers that journal).
Entry append(store::Database& db, std::chrono::system_clock::time_point now, const std::string& utilisateur,
             const std::string& action, const std::string& cible, const std::string& details);

// In a transaction of its own, for actions that write nothing else.
Entry append(store::Store& store, const std::string& utilisateur, const std::string& action, const std::string& cible,
             const std::string& details);

struct Verification {
  bool intacte = true;
  std::size_t total = 0;
  std::optional<std::size_t> index;  // first bad entry, in chain order
};
Verification verify(store::Store& store);

// The n entries with the greatest `horodatage`, newest first.
std::vector<Entry> latest(store::Store& store, std::size_t n);

}  // namespace domelia::journal
