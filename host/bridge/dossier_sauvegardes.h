#pragma once
// The daily backups' folder over the platform files: the core names the folder as the owner typed it
// (UTF-8), this finds it on the disk and turns every failure into a sentence the dashboard can show.
#include "core/sync/dossier_sauvegardes.h"

namespace domelia::bridge {

class DossierSauvegardesLocal final : public sync::DossierSauvegardes {
 public:
  Status verifier(const std::string& dossier) override;
  Status ecrire(const std::string& dossier, const std::string& nom, const std::string& contenu) override;
  Result<std::vector<std::string>> fichiers(const std::string& dossier) override;
  Status supprimer(const std::string& dossier, const std::string& nom) override;
};

}  // namespace domelia::bridge
