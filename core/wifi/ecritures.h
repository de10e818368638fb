#pragma once
// The device writes the controller pulled from the Wi-Fi server, handed to the store through the
// gate's system command, one transaction per batch (core/commandes/ecritures_appareils.cpp).
#include <cstddef>

#include <nlohmann/json.hpp>

#include "core/wifi/porte.h"

namespace domelia::wifi {

// The journal's action for a device write the store will never take (unknown table, author revoked
// or without the right); the entry names the table and record and gives the reason.
inline constexpr const char* kEcritureRefusee = "ECRITURE_APPAREIL_REFUSEE";

// The system command: {mutations} -> {appliquees, refusees, restantes}.
inline constexpr const char* kAppliquerEcrituresAppareils = "appliquer_ecritures_appareils";

struct EcrituresAppliquees {
  std::size_t appliquees = 0;  // device writes saved or deleted (a replayed one counts, and changes nothing)
  std::size_t refusees = 0;    // journalled with their reason, in the same transaction
  // The entries that failed to apply, in order: to be tried again first.
  nlohmann::json restantes = nlohmann::json::array();
};

// Applies the pulled entries in order, through the system command: "upsert" through Save record (the
// mutation's `op_uuid` makes a second arrival change nothing), "delete" through Delete records of that
// one id (an operation already applied changes nothing), "premier_acces" and "invitation" into the
// accounts and the invitations. A write the store refuses for a while is given back, with the later
// writes of the same record, to be tried again; the others stay applied. When the batch cannot be
// stored at all, every entry is given back.
EcrituresAppliquees appliquer_ecritures_appareils(const PorteSysteme& porte, const nlohmann::json& mutations);

}  // namespace domelia::wifi
