#pragma once
// Everything an exchange may touch, read back as one value, so a test can say "nothing changed".
#include <nlohmann/json.hpp>

#include "core/catalogue/catalogue.h"
#include "core/journal/journal.h"
#include "core/store/records.h"
#include "core/store/settings.h"
#include "core/store/tombstones.h"

namespace domelia::testkit {

inline nlohmann::json store_state(store::Store& store) {
  nlohmann::json state;
  for (const auto& module : catalogue::modules()) state[module.table] = store::read_records(store, module.table);
  state["tombstones"] = store::read_tombstones(store);
  auto structure = store::read_setting(store, store::KeyValueTable::parametres, "structure");
  state["structure"] = structure ? *structure : nlohmann::json();
  state["journal"] = journal::latest(store, 100000).size();
  return state;
}

}  // namespace domelia::testkit
