#pragma once
// Ways into a principal session: owner creation (the Set-up assistant's end) and unlock with a PIN.
// Both answer {session, compte}, where `compte` is the public view of the account, and `code_secours`
// when a new recovery code was drawn for the owner (at set-up, or at the first unlock of an older store).
#include <string>

#include <nlohmann/json.hpp>

#include "core/comptes/sessions.h"
#include "core/result/result.h"
#include "core/store/store.h"

namespace domelia::comptes {

// Stores the owner account, the Structure profile and the "INITIALISATION" journal entry in one
// transaction; refused once any account exists.
Result<nlohmann::json> create_owner(store::Store& store, Sessions& sessions, const std::string& identifiant,
                                    const std::string& pin, const nlohmann::json& structure);

// Checks in the Lock screen's order; a revoked account is refused before any hash is computed.
Result<nlohmann::json> unlock(store::Store& store, Sessions& sessions, const std::string& identifiant,
                              const std::string& pin);

// "Changer mon code PIN": any active account, with its current PIN and a new one; nothing changes unless
// the current PIN is right. A journal entry "CHANGEMENT_PIN" names the account.
Result<nlohmann::json> change_pin(store::Store& store, const std::string& identifiant, const std::string& current_pin,
                                  const std::string& new_pin);

// Leading and trailing white space removed (ASCII white space, as typed on a keyboard).
std::string trimmed(const std::string& text);

}  // namespace domelia::comptes
