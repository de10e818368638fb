#pragma once
#include <string>
#include <string_view>

namespace domelia::comptes {

// Identifiants are compared in lower case, as the device's browser writes it, for the letters a French-speaking household uses:
// ASCII, Latin-1 and Latin Extended-A (É → é, Œ → œ). Other characters are kept.
std::string lower_identifiant(std::string_view text);

}  // namespace domelia::comptes
