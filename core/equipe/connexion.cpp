/*
 * Keeps the owner's challenge-login choice as a boolean under one key of the parametres table. A
 * missing or non-boolean value reads as off, and each change is stored with its journal entry in
 * the same store write.
 */
#include "core/equipe/connexion.h"

#include "core/journal/journal.h"
#include "core/store/settings.h"

namespace domelia::equipe {

namespace {
constexpr const char* kCle = "connexion_renforcee";
}

bool connexion_renforcee_in(store::Database& db) {
  auto value = store::read_value(db, store::KeyValueTable::parametres, kCle);
  return value && value->is_boolean() && value->get<bool>();
}

bool connexion_renforcee(store::Store& store) {
  return store.read([](store::Database& db) { return connexion_renforcee_in(db); });
}

void regler_connexion_renforcee(store::Store& store, bool active, const std::string& par) {
  store.write([&](store::Database& db) {
    store::write_value(db, store::KeyValueTable::parametres, kCle, active);
    journal::append(db, store.now(), par, "MAJ_PARAMETRES", kCle, active ? "oui" : "non");
  });
}

}  // namespace domelia::equipe
