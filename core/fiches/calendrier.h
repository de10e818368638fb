#pragma once
// Calendar days as the records write them (DD/MM/YYYY), counted as whole days so that a rule can add
// days and months, and the household's "today", read in its country's time zone.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/store/database.h"

namespace domelia::fiches {

struct Jour {
  int annee = 0;
  int mois = 0;  // 1..12
  int jour = 0;  // 1..31
  friend bool operator==(const Jour&, const Jour&) = default;
};

// "24/11/2026" → the day; anything else (blank, another shape, a day the calendar lacks, a year
// outside 1900..2100, as the form's date check) → none.
std::optional<Jour> lire_jour(std::string_view texte);
std::string ecrire_jour(const Jour& jour);

// Days since 01/01/1970, and back.
long long numero_jour(const Jour& jour);
Jour jour_du_numero(long long numero);

// 0 for Monday .. 6 for Sunday.
int jour_de_semaine(const Jour& jour);
int jours_du_mois(int annee, int mois);

// The same day `mois` months later, or that month's last day when it has fewer days.
Jour ajouter_mois(const Jour& depart, int mois);

// The offset from UTC of a country code of the Structure profile, in minutes.
int decalage_pays_minutes(std::string_view pays_code);

// The calendar day of `now` in the time zone of the household's country (its stored Structure profile;
// without one, the default country's), inside the caller's transaction.
Jour aujourdhui_structure(store::Database& db, std::chrono::system_clock::time_point now);
Jour jour_a_decalage(std::chrono::system_clock::time_point now, int decalage_minutes);

}  // namespace domelia::fiches
