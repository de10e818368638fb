#pragma once
// The data handed to the Wi-Fi host for the devices: the Structure profile, every account (hashes
// included: the host checks devices' logins), the invitations, the five module tables without
// training records, and the deletion markers. Built in one read, so it is one consistent state.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/store/store.h"

namespace domelia::wifi {

nlohmann::json construire_instantane(store::Store& store);

// What the host is handed, read in one read with the store's change point `ecritures` it matches:
//   {ecritures}               nothing to hand over (`depuis` is that point, nothing to look at again);
//   {ecritures, difference}   what changed since `depuis` (core/wifi/serveur.h), when the store can tell;
//   {ecritures, instantane}   the whole snapshot otherwise, and always without `depuis`.
// `revoir` names records (table, id) to send again as they stand whatever changed: devices wrote them,
// so the host's copy holds the device's version, kept or refused. With `equipe`, the accounts and
// invitations are sent too (the host changed its own copy of them).
struct Partage {
  std::optional<std::uint64_t> depuis;
  std::set<std::pair<std::string, std::string>> revoir;
  bool equipe = false;
};
nlohmann::json instantane_ou_difference(store::Store& store, const Partage& demande);

}  // namespace domelia::wifi
