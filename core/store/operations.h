#pragma once
// The operations the store has applied, by their operation id and the record they wrote (one
// operation may write two records together, as a payment and its spending do). A phone's write can reach the store
// twice (its queue is replayed after a power cut that fell between the commit and the queue's
// confirmation, or the phone re-sends a write whose answer it never got); the second time it must
// change nothing, even when the record was written again or deleted in between. The latest
// `kAppliedOperationLimit` are kept: far more than a phone's queue or the host's window can replay.
#include <cstddef>
#include <string>

#include "core/store/database.h"

namespace domelia::store {

inline constexpr std::size_t kAppliedOperationLimit = 20000;

bool operation_applied(Database& db, const std::string& op_uuid, const std::string& table, const std::string& id);
// Records `op_uuid` as applied (inside the caller's transaction); an empty id records nothing.
void note_operation(Database& db, const std::string& op_uuid, const std::string& table, const std::string& id);

void create_operation_rows(Database& db);

}  // namespace domelia::store
