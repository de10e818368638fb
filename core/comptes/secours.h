#pragma once
// The owner's recovery code: drawn by the core at set-up (and once for a store made before it existed),
// shown to the owner once, kept only as its PBKDF2 hash under `meta` "secours_proprietaire" (never in the
// account record, which the Wi-Fi host receives). With it and a new PIN the owner who forgot the PIN gets
// back in; wrong codes are braked, and the brake is stored with the hash so a restart does not lift it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/comptes/sessions.h"
#include "core/result/result.h"
#include "core/store/store.h"

namespace domelia::comptes {

// 32 symbols, none that reads as another (no 0/O, no 1/I): 5 bits each, 20 of them make 100 bits.
inline constexpr std::string_view kAlphabetSecours = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr std::size_t kSymbolesSecours = 20;
inline constexpr std::string_view kCleSecours = "secours_proprietaire";
// Five wrong codes, then a wait of one minute, doubled at each further series of five.
inline constexpr int kEssaisParSerie = 5;
inline constexpr std::int64_t kPremiereAttenteMs = 60'000;

// A fresh code as shown and printed: groups of four joined by dashes ("ABCD-EFGH-JKLM-NPQR-STUV").
std::string new_recovery_code();

// The code as typed, without spaces or dashes, in upper case; nothing when it is not 20 symbols of the
// alphabet.
std::optional<std::string> canonical_recovery_code(std::string_view typed);

// A code drawn for an account and the record that keeps it: {compte_id, sel_hex, hash_hex}, the brake
// at rest. The hash is computed here, outside any transaction.
struct DrawnRecovery {
  std::string code;
  nlohmann::json record;
};
Result<DrawnRecovery> draw_recovery(const std::string& compte_id);

// Inside the caller's transaction.
bool has_recovery(store::Database& db, const std::string& compte_id);
void store_recovery(store::Database& db, const nlohmann::json& record);

// "Code PIN oublié ?": the owner's recovery code and a new PIN. On success the PIN is replaced, the used
// code dies, a new one is drawn, the journal says so, and a session opens: {session, compte, code_secours}.
Result<nlohmann::json> recover_owner(store::Store& store, Sessions& sessions, const std::string& code,
                                     const std::string& new_pin);

}  // namespace domelia::comptes
