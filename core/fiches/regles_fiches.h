#pragma once
// What a save does to a record before it is stored, whatever the path (window, phone, import): a
// provision's status follows its quantity unless the user chose another, a menu's day follows its date.
// The interface's form applies the same rules (ui/core/reglesFiches.ts); both pass
// catalogue/vecteurs_regles_fiches.json. The rule's texts stand in catalogue/regles.json ("fiches").
#include <string>

#include <nlohmann/json.hpp>

namespace domelia::fiches {

// The status a provision takes from its quantity and threshold; "" when its status is one the user
// chose (kept) or its quantity is empty (nothing to read).
std::string statut_stock(const nlohmann::json& record);

// "Lundi".."Dimanche" for a valid `date_repas`, else "" (the day stays as entered).
std::string jour_semaine(const nlohmann::json& record);

// Applies the rules of `table` to `record` (the stored record with the new values over it).
void appliquer_regles(const std::string& table, nlohmann::json& record);

}  // namespace domelia::fiches
