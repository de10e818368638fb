#pragma once
// Conflicts waiting for the owner's choice. The core keeps each package conflict it reported (both
// sides as they were), so that a resolution names only the record and the side: the interface never
// hands back a record to be written.
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/result/result.h"
#include "core/store/store.h"
#include "core/sync/paquet.h"

namespace domelia::sync {

struct Resolution {
  nlohmann::json enregistrement;  // as stored
  std::string message;            // for the Team screen
};

class PendingConflicts {
 public:
  // A conflict reported again replaces the earlier one of the same record.
  void add(const std::vector<Conflict>& conflicts);

  // Stores the chosen side with a version above both, a new `op_uuid` and `modifie_le` now, and journals
  // the choice, in one transaction; the conflict is forgotten only once that is written.
  Result<Resolution> resolve(store::Store& store, const std::string& table, const std::string& id,
                             const std::string& choix, const std::string& user);

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Conflict> pending_;
};

}  // namespace domelia::sync
