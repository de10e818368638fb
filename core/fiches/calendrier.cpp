/*
 * Converts between "JJ/MM/AAAA" text, Jour triples and day numbers counted from 01/01/1970 (day
 * 0), and derives today's date for the structure's country. lire_jour checks shape, digits and
 * calendar range before returning. numero_jour and jour_du_numero are inverses; jour_de_semaine
 * and jour_a_decalage build on them. aujourdhui_structure reads `paysCode`, maps it to a minute
 * offset through the rules table and shifts the clock by that offset before taking the day.
 */
#include "core/fiches/calendrier.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/catalogue/regles.h"
#include "core/store/settings.h"

namespace domelia::fiches {

namespace {

bool deux_chiffres(std::string_view t, int& valeur) {
  // Succeeds only when the whole slice is consumed; the digits are already checked, so "07" gives
  // 7.
  return std::from_chars(t.data(), t.data() + t.size(), valeur).ptr == t.data() + t.size();
}

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int jours_du_mois(int annee, int mois) {
  static constexpr int jours[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
  const bool bissextile = (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
  // Expects mois in 1..12, which lire_jour checks and ajouter_mois produces.
  return mois == 2 && bissextile ? 29 : jours[mois - 1];
}

std::optional<Jour> lire_jour(std::string_view texte) {
  if (texte.size() != 10 || texte[2] != '/' || texte[5] != '/') return std::nullopt;
  // The explicit digit check rejects a '-' that from_chars would otherwise accept as a sign.
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (!est_chiffre(texte[i])) return std::nullopt;
  }
  Jour j;
  if (!deux_chiffres(texte.substr(0, 2), j.jour) || !deux_chiffres(texte.substr(3, 2), j.mois) ||
      !deux_chiffres(texte.substr(6, 4), j.annee))
    return std::nullopt;
  if (j.annee < 1900 || j.annee > 2100 || j.mois < 1 || j.mois > 12) return std::nullopt;
  // 29/02/2023 is rejected; 29/02/2024 is accepted.
  if (j.jour < 1 || j.jour > jours_du_mois(j.annee, j.mois)) return std::nullopt;
  return j;
}

std::string ecrire_jour(const Jour& j) {
  char texte[16];
  std::snprintf(texte, sizeof texte, "%02d/%02d/%04d", j.jour, j.mois, j.annee);
  return texte;
}

// The civil-calendar conversions of H. Hinnant's "chrono-compatible low-level date algorithms".
long long numero_jour(const Jour& j) {
  // Years start in March, so January and February count in the previous year and the leap day
  // falls at the year's end.
  const long long y = j.annee - (j.mois <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (j.mois + (j.mois > 2 ? -3 : 9)) + 2) / 5 + j.jour - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Traced for 01/01/1970: y=1969, era=4, yoe=369, doy=306, doe=135080, giving
  // 584388+135080-719468=0.
  return era * 146097 + doe - 719468;
}

Jour jour_du_numero(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  Jour j;
  j.jour = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  j.mois = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  j.annee = static_cast<int>(yoe + era * 400 + (j.mois <= 2 ? 1 : 0));
  return j;
}

int jour_de_semaine(const Jour& j) {
  // 01/01/1970 was a Thursday (3 counting Monday as 0).
  const long long n = numero_jour(j) + 3;
  // The double modulo keeps days before 1970 in 0..6: 31/12/1969 has n=2, a Wednesday.
  return static_cast<int>(((n % 7) + 7) % 7);
}

Jour ajouter_mois(const Jour& depart, int mois) {
  // Counts months from year 0, and the day is clamped to the target month's length: 31/01/2024
  // plus one month gives 29/02/2024.
  const int total = depart.annee * 12 + (depart.mois - 1) + mois;
  Jour j{total / 12, total % 12 + 1, 0};
  j.jour = std::min(depart.jour, jours_du_mois(j.annee, j.mois));
  return j;
}

int decalage_pays_minutes(std::string_view pays_code) {
  for (std::string_view entree : regles::fuseau_structure::decalages_pays) {
    const auto egal = entree.find('=');
    // Entries read "CODE=minutes"; an empty code never matches and falls to the default offset.
    if (entree.substr(0, egal) != pays_code || pays_code.empty()) continue;
    int minutes = 0;
    const auto valeur = entree.substr(egal + 1);
    // A value that does not parse leaves minutes at 0.
    std::from_chars(valeur.data(), valeur.data() + valeur.size(), minutes);
    return minutes;
  }
  return static_cast<int>(regles::fuseau_structure::decalage_defaut_minutes);
}

Jour jour_a_decalage(std::chrono::system_clock::time_point now, int decalage_minutes) {
  const auto minutes = std::chrono::floor<std::chrono::minutes>(now.time_since_epoch()).count() + decalage_minutes;
  // Floor division for instants before 1970: -1 minute gives day -1, 31/12/1969.
  const long long jours = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
  return jour_du_numero(jours);
}

Jour aujourdhui_structure(store::Database& db, std::chrono::system_clock::time_point now) {
  std::string code;
  if (auto structure = store::read_value(db, store::KeyValueTable::parametres, "structure");
      structure && structure->is_object()) {
    auto it = structure->find("paysCode");
    if (it != structure->end() && it->is_string()) code = it->get<std::string>();
  }
  // Without a structure object or a string `paysCode`, the code stays empty and the default offset
  // applies.
  return jour_a_decalage(now, decalage_pays_minutes(code));
}

}  // namespace domelia::fiches
