#pragma once
// Account records in the `comptes` table: one JSON document per account, keyed by `id`, with the
// indexed keys `identifiant`, `role` and `actif` as columns. Read in key order (the order every screen
// lists them in).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store/store.h"

namespace domelia::comptes {

// Inside the caller's transaction.
std::vector<nlohmann::json> read_accounts(store::Database& db);
std::optional<nlohmann::json> read_account(store::Database& db, const std::string& id);
bool any_account(store::Database& db);
// Insert or replace by `id`.
void write_account(store::Database& db, const nlohmann::json& account);

// The first account, active or not, whose identifiant matches in lower case.
std::optional<nlohmann::json> find_by_identifiant(const std::vector<nlohmann::json>& accounts,
                                                  const std::string& identifiant);

// A copy without the salt and the hashes: what may leave the core.
nlohmann::json public_view(nlohmann::json account);

// `actif` must be the JSON value true.
bool is_active(const nlohmann::json& account);
// How many times the account was revoked (0 when never): sessions opened before a revocation end with it.
std::int64_t revocations(const nlohmann::json& account);
std::string text_member(const nlohmann::json& account, const char* key);

}  // namespace domelia::comptes
