#pragma once
// The sample household: three ready-made records per module that a new user can load and erase again
// without touching real records.
#include <cstddef>
#include <string>
#include <vector>

#include "core/store/store.h"

namespace domelia::samples {

// Stores every sample whose id ("ex-<module>-<n>") is not already there, all with one instant, and
// journals "GENERATION_EXEMPLES" (also when nothing was created). Returns the number created.
std::size_t load_samples(store::Store& store, const std::string& user);
// The same for the modules of these ids only (the ones open to the account that asks).
std::size_t load_samples(store::Store& store, const std::string& user, const std::vector<std::string>& module_ids);

// Deletes the records whose `est_exemple` is exactly true, without tombstones, and journals
// "EFFACEMENT_EXEMPLES". Returns the number deleted.
std::size_t erase_samples(store::Store& store, const std::string& user);

}  // namespace domelia::samples
