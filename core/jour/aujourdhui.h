#pragma once
// The household's day ("Aujourd'hui"): what to buy, cook, clean and pay, from the five tables, on the
// calendar day of the Structure's country. Declared in catalogue/aujourdhui.json; the phone's twin is
// ui/jour/aujourdhui.ts and both pass catalogue/vecteurs_aujourdhui.json.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store/store.h"

namespace domelia::jour {

// The rule file as the program embeds it.
const nlohmann::json& regle();

// Days since 01/01/1970 of a DD/MM/YYYY date; nothing for an empty or impossible date.
std::optional<std::int64_t> jour_de(const std::string& date);
// DD/MM/YYYY of a day counted from 01/01/1970.
std::string date_de(std::int64_t jour);
// The calendar day of an instant in the country of `pays_code`.
std::int64_t jour_local(std::int64_t maintenant_ms, const std::string& pays_code);

// The groups and the shopping list of the day over `tables` (table name -> records). A table absent
// from `tables` is not seen: its groups, or its part of a group, are left out. Training records never
// count.
nlohmann::json calculer(const std::map<std::string, std::vector<nlohmann::json>>& tables, std::int64_t maintenant_ms,
                        const std::string& pays_code);

// The same from the store: the real records of `tables` (only the members the rule reads), today from
// the store's clock and the Structure profile's country.
nlohmann::json aujourdhui(store::Store& store, const std::vector<std::string>& tables);

}  // namespace domelia::jour
