#pragma once
// Chores that repeat themselves: saving a chore as "Terminé" whose frequency repeats makes its next
// occurrence, in the same transaction as the save and journalled as a creation.
//
// Exactly once: only a save that brings the status to "Terminé" (the stored status was another, or the
// record is new) makes one; editing a done chore does not. A replayed operation never reaches this (the
// save returns the record as it stands). The next occurrence's id is derived from the done chore's id
// and planned date, so a "Terminé" that arrives twice by different roads (reopened, then done again) finds
// it made already, or deleted by the user, and makes nothing. Training saves never repeat.
//
// The next planned date is the first day after today (in the household's time zone) on the chore's
// cadence counted from its planned date: daily +1; weekly +7; monthly the same day of the following
// months, or the month's last day when it has fewer; twice a week keeps two fixed weekdays 3 and 4 days
// apart, known from the weekday alone (nothing else survives a CSV round trip): from Monday, Tuesday or
// Wednesday the next is 3 days later, from Thursday to Sunday 4 days later — Monday/Thursday,
// Tuesday/Friday, Wednesday/Saturday alternate +3/+4; a chore planned on a Sunday moves to Thursday,
// then alternates Thursday/Monday. A chore without a valid planned date is skipped.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/fiches/calendrier.h"
#include "core/store/database.h"

namespace domelia::fiches {

enum class Cadence { aucune, quotidienne, deux_fois_semaine, hebdomadaire, mensuelle };

// The catalogue's `frequence` options; "Ponctuelle" and anything else do not repeat.
Cadence cadence_de(std::string_view frequence);

// The first day after `aujourdhui` on the cadence counted from `prevue`; none for Cadence::aucune.
std::optional<Jour> prochaine_date(Cadence cadence, const Jour& prevue, const Jour& aujourdhui);

// The chore to create when `apres` is saved over `avant` (null for a new record), without its id;
// none when the save does not complete a repeating chore.
std::optional<nlohmann::json> occurrence_suivante(const nlohmann::json* avant, const nlohmann::json& apres,
                                                  const Jour& aujourdhui,
                                                  std::chrono::system_clock::time_point now);

// The id of the occurrence that follows the chore `id` planned on `date_prevue`.
std::string identifiant_suivant(const std::string& id, const std::string& date_prevue);

// Inside Save record's transaction, once `apres` is stored: creates the next occurrence if one is due.
void repeter_tache(store::Database& db, std::chrono::system_clock::time_point now, const std::string& table,
                   const nlohmann::json* avant, const nlohmann::json& apres, const std::string& user);

}  // namespace domelia::fiches
