#pragma once
// The Structure profile's one writer: the profile and its journal entry, together.
#include <string>

#include <nlohmann/json.hpp>

#include "core/store/store.h"

namespace domelia::fiches {

// Stores the Structure profile (`parametres` "structure") and journals "MAJ_PARAMETRES" with its
// `nomOrganisme`, together.
void save_structure(store::Store& store, const nlohmann::json& structure, const std::string& user);

}  // namespace domelia::fiches
