#pragma once
#include "core/store/database.h"

namespace domelia::store {

// Creates the ten tables and their indexes when the file is new (schema version 1); refuses a file
// written by a later version. Runs inside the caller's transaction.
void create_schema(Database& db);

}  // namespace domelia::store
