#pragma once
#include "core/store/database.h"

namespace domelia::store {

// Creates the tables and their indexes when the file is new; brings a file of version 1 (deletion
// markers as one list under `meta`) to version 2 (markers as rows); refuses a file written by a later
// version. Runs inside the caller's transaction.
void create_schema(Database& db);

}  // namespace domelia::store
