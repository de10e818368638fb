/*
 * Checks that the profile is an object, then writes it together with its MAJ_PARAMETRES entry in
 * one write transaction, so neither is stored without the other.
 */
#include "core/fiches/profil.h"

#include "core/journal/journal.h"
#include "core/store/settings.h"

namespace domelia::fiches {

using namespace domelia::store;

void save_structure(Store& store, const nlohmann::json& structure, const std::string& user) {
  if (!structure.is_object()) throw StoreError("Le profil de la structure doit être un objet.");
  auto name = structure.find("nomOrganisme");
  // A missing or non-text nomOrganisme gives empty journal details, not an error.
  const std::string details = name != structure.end() && name->is_string() ? name->get<std::string>() : "";
  store.write([&](Database& db) {
    write_value(db, KeyValueTable::parametres, "structure", structure);
    journal::append(db, store.now(), user, "MAJ_PARAMETRES", "structure", details);
  });
}

}  // namespace domelia::fiches
