/*
 * Carries the backup folder interface onto the local disk: each folder and file name arrives as
 * UTF-8 and becomes a platform path before any platform call. verifier and ecrire turn platform
 * failures into French sentences that name the folder between guillemets, while fichiers and
 * supprimer hand the platform results back unchanged.
 */
#include "host/bridge/dossier_sauvegardes.h"

#include "host/platform/files.h"
#include "host/platform/folders.h"

namespace domelia::bridge {

namespace {

std::string guillemets(const std::string& dossier) { return "« " + dossier + " »"; }

}  // namespace

Status DossierSauvegardesLocal::verifier(const std::string& dossier) {
  const auto chemin = platform::path_from_utf8(dossier);
  // A relative name such as Sauvegardes is refused before the disk is touched, since it would be
  // resolved against the current directory, whatever that happens to be.
  if (dossier.empty() || !chemin.is_absolute())
    return Status::failure(
        "Indiquez le chemin complet du dossier (par exemple E:\\Sauvegardes ou /media/cle/Sauvegardes).");
  auto ouvert = platform::writable_folder(chemin);
  if (ouvert) return ouvert;
  // The matching relies on the exact error texts of writable_folder; any other text falls through
  // to the generic sentence below, with that text appended.
  if (ouvert.error == "dossier introuvable")
    return Status::failure("Le dossier " + guillemets(dossier) +
                           " est introuvable : branchez la clé USB ou choisissez un autre dossier.");
  if (ouvert.error == "ce n'est pas un dossier") return Status::failure(guillemets(dossier) + " n'est pas un dossier.");
  return Status::failure("Impossible d'écrire dans le dossier " + guillemets(dossier) + " : " + ouvert.error + ".");
}

Status DossierSauvegardesLocal::ecrire(const std::string& dossier, const std::string& nom, const std::string& contenu) {
  auto ecrit = platform::replace_file_whole(platform::path_from_utf8(dossier) / platform::path_from_utf8(nom), contenu);
  if (ecrit) return ecrit;
  return Status::failure("Impossible d'écrire la sauvegarde " + nom + " dans le dossier " + guillemets(dossier) +
                         " : " + ecrit.error + ".");
}

Result<std::vector<std::string>> DossierSauvegardesLocal::fichiers(const std::string& dossier) {
  return platform::regular_file_names(platform::path_from_utf8(dossier));
}

Status DossierSauvegardesLocal::supprimer(const std::string& dossier, const std::string& nom) {
  return platform::remove_regular_file(platform::path_from_utf8(dossier) / platform::path_from_utf8(nom));
}

}  // namespace domelia::bridge
