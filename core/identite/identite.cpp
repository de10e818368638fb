/*
 * Parses the embedded identity JSON once, on first use, and hands out its application and
 * publisher fields. fichier_base derives the database file name from the package id.
 */
#include "core/identite/identite.h"

#include <string_view>

#include <nlohmann/json.hpp>

namespace domelia::catalogue {
extern const unsigned char identite_json[];
extern const std::size_t identite_json_size;
}  // namespace domelia::catalogue

namespace domelia::identite {

namespace {

struct Identite {
  Application application;
  Editeur editeur;
};

// Parsed once; a malformed embedded file is a build fault and stops the program at start.
const Identite& identite() {
  // A function-local static is initialized once, on the first call, even when callers run
  // concurrently.
  static const Identite parsed = [] {
    const auto data = nlohmann::json::parse(std::string_view(
        reinterpret_cast<const char*>(catalogue::identite_json), catalogue::identite_json_size));
    const auto& a = data.at("application");
    const auto& e = data.at("editeur");
    // at and get throw when a key is missing or is not a string, which ends start-up just as a
    // failed parse would.
    auto texte = [](const nlohmann::json& o, const char* cle) { return o.at(cle).get<std::string>(); };
    return Identite{
        {texte(a, "nom"), texte(a, "version"), texte(a, "identifiantPaquet"), texte(a, "finalite")},
        {texte(e, "marque"), texte(e, "slogan"), texte(e, "numeroSupport"), texte(e, "titreSignataire"),
         texte(e, "nomManager"), texte(e, "lieu"), texte(e, "portail")}};
  }();
  return parsed;
}

}  // namespace

const Application& application() { return identite().application; }
const Editeur& editeur() { return identite().editeur; }

std::string fichier_base() {
  std::string nom = "tavrim_";
  for (char c : application().identifiant_paquet) {
    // Uses plain ASCII ranges rather than the locale-dependent isalnum, so a.b-c becomes a_b_c.
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    nom += alnum ? c : '_';
  }
  return nom + ".sqlite3";
}

}  // namespace domelia::identite
