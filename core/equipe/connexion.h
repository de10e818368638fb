#pragma once
// "Connexion renforcée": the owner's choice that phones log in only by challenge (the host draws a
// one-time challenge, the phone answers with a proof of its credential hash) and never by sending the
// hashes themselves, which anyone on the Wi-Fi could read and send again. Off by default: phones
// whose page predates the challenge login still log in until the owner turns it on.
#include <string>

#include "core/store/store.h"

namespace domelia::equipe {

bool connexion_renforcee(store::Store& store);
bool connexion_renforcee_in(store::Database& db);
// Stores the choice with its "MAJ_PARAMETRES" journal entry, in one transaction.
void regler_connexion_renforcee(store::Store& store, bool active, const std::string& par);

}  // namespace domelia::equipe
