#pragma once
// The folder the daily backups go to, as the core sees it (the program implements it over its
// platform files, as the Wi-Fi host implements core/wifi/serveur.h).
#include <string>
#include <vector>

#include "core/result/result.h"

namespace domelia::sync {

// The folder as the core sees it; the program attaches one over its platform files. Folder paths are
// UTF-8 as the owner typed them; every failure is a French sentence fit to show as it is.
class DossierSauvegardes {
 public:
  virtual ~DossierSauvegardes() = default;
  // Whether `dossier` is a folder this program can write into.
  virtual Status verifier(const std::string& dossier) = 0;
  // Writes `nom` whole (beside it first, then renamed): a cut never leaves half a file under that name.
  virtual Status ecrire(const std::string& dossier, const std::string& nom, const std::string& contenu) = 0;
  // The names of the regular files in `dossier`.
  virtual Result<std::vector<std::string>> fichiers(const std::string& dossier) = 0;
  virtual Status supprimer(const std::string& dossier, const std::string& nom) = 0;
};

}  // namespace domelia::sync
