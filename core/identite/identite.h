#pragma once
// Who the application and its publisher are, declared once in catalogue/identite.json (which the
// interface imports too) and embedded here: names, version, package id, support contact.
#include <string>

namespace domelia::identite {

struct Application {
  std::string nom;
  std::string version;
  std::string identifiant_paquet;
  std::string finalite;
};

struct Editeur {
  std::string marque;
  std::string slogan;
  std::string numero_support;
  std::string titre_signataire;
  std::string nom_manager;
  std::string lieu;
  std::string portail;
};

const Application& application();
const Editeur& editeur();

// The database file: "tavrim_" + the package id with every character but a letter or digit as "_".
std::string fichier_base();

}  // namespace domelia::identite
