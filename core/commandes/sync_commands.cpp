// The owner's exchange commands: the Encrypted backup (settings) and the Sync package with its
// conflicts (Team screen). The files themselves are saved by the interface through the File saver.
#include "core/commandes/arguments.h"
#include "core/commandes/gate.h"
#include "core/qr/qr.h"
#include "core/sync/conflits.h"
#include "core/sync/paquet.h"
#include "core/sync/sauvegarde.h"

namespace domelia::commandes {

using nlohmann::json;
using roles::Permission;

namespace {

// Turns a saved file into the {nom_fichier, contenu} shape that the interface hands to the file
// saver.
json saved_text(const sync::SavedText& f) { return {{"nom_fichier", f.nom_fichier}, {"contenu", f.contenu}}; }

}  // namespace

// Registers the commands on the gate. The store is captured by reference, so it must outlive the
// gate. The conflict list is shared by the import and resolve commands, so conflicts found by one
// import stay resolvable in later calls.
void add_sync_commands(Gate& gate, store::Store& store) {
  auto pending = std::make_shared<sync::PendingConflicts>();
  // The backup commands need the settings permission and the package commands need the team
  // permission.
  const auto parametres = Requirement::allowed(Permission::peutGererParametres, "parametres");
  const auto equipe = Requirement::allowed(Permission::peutGererEquipe, "equipe");

  // exporter_sauvegarde {phrase} -> {nom_fichier, contenu}
  gate.add("exporter_sauvegarde", parametres, [&store](const Call& call) {
    std::string error;
    // A missing or non-text phrase returns the argument error.
    auto phrase = text_argument(call.args, "phrase", false, error);
    if (!phrase) return CommandResult::failure(error);
    auto file = sync::export_backup(store, *phrase);
    if (!file) return CommandResult::from_failure(file);
    return CommandResult::success(saved_text(file.value));
  });

  // restaurer_sauvegarde {contenu, phrase} -> {tables, lignes, structure, message}
  gate.add("restaurer_sauvegarde", parametres, [&store](const Call& call) {
    std::string error;
    auto contenu = text_argument(call.args, "contenu", false, error);
    // The phrase is read only if contenu was valid. Any missing argument returns the generic
    // backup refusal rather than the detailed argument error.
    auto phrase = contenu ? text_argument(call.args, "phrase", false, error) : std::nullopt;
    if (!phrase) return CommandResult::failure(sync::kBackupRefused);
    // The actor's identifiant is passed along as the account performing the restore.
    auto restored = sync::restore_backup(store, *contenu, *phrase, call.actor->identifiant);
    if (!restored) return CommandResult::from_failure(restored);
    const auto& r = restored.value;
    // The message reuses the counts, for example 3 tables and 40 rows give "Sauvegarde restaurée :
    // 3 module(s), 40 fiche(s)."
    return CommandResult::success({{"tables", r.tables}, {"lignes", r.lignes}, {"structure", r.structure},
                                   {"message", "Sauvegarde restaurée : " + std::to_string(r.tables) + " module(s), " +
                                                   std::to_string(r.lignes) + " fiche(s)."}});
  });

  // exporter_paquet_sync {} -> {nom_fichier, contenu, suppressions}
  gate.add("exporter_paquet_sync", equipe, [&store](const Call&) {
    auto package = sync::export_package(store);
    auto out = saved_text(package.fichier);
    // The deletion count is added next to the file fields in the same answer.
    out["suppressions"] = package.suppressions;
    return CommandResult::success(out);
  });

  // importer_paquet_sync {contenu} -> {ajoutes, remplaces, supprimes, conflits, message}
  gate.add("importer_paquet_sync", equipe, [&store, pending](const Call& call) {
    std::string error;
    auto contenu = text_argument(call.args, "contenu", false, error);
    // A missing or non-text contenu returns the generic package refusal.
    if (!contenu) return CommandResult::failure(sync::kPackageRefused);
    auto imported = sync::import_package(store, *contenu, call.actor->identifiant);
    if (!imported) return CommandResult::from_failure(imported);
    const auto& counts = imported.value;
    // The conflicts are recorded before the answer is built, so "resoudre_conflit" can find them
    // right after the import.
    pending->add(counts.conflits);
    json conflits = json::array();
    for (const auto& c : counts.conflits) conflits.push_back(json(c.to_json()));
    return CommandResult::success({{"ajoutes", counts.ajoutes}, {"remplaces", counts.remplaces},
                                   {"supprimes", counts.supprimes}, {"conflits", conflits},
                                   {"message", counts.message()}});
  });

  // resoudre_conflit {table, id, choix: "local" | "distant"} -> {enregistrement, message}
  gate.add("resoudre_conflit", equipe, [&store, pending](const Call& call) {
    std::string error;
    // Each argument is read only if the previous one succeeded, so error holds the first failure.
    auto table = text_argument(call.args, "table", true, error);
    auto id = table ? text_argument(call.args, "id", true, error) : std::nullopt;
    auto choix = id ? text_argument(call.args, "choix", true, error) : std::nullopt;
    if (!choix) return CommandResult::failure(error);
    // The pending set looks up the table and id recorded by an import and applies the local or
    // remote version chosen.
    auto resolved = pending->resolve(store, *table, *id, *choix, call.actor->identifiant);
    if (!resolved) return CommandResult::from_failure(resolved);
    return CommandResult::success({{"enregistrement", resolved.value.enregistrement}, {"message", resolved.value.message}});
  });

  // qr_svg {texte, taille?} -> {svg, url}: the invitation link drawn for a phone camera.
  gate.add("qr_svg", equipe, [](const Call& call) {
    std::string error;
    auto texte = text_argument(call.args, "texte", false, error);
    if (!texte) return CommandResult::failure(error);
    // Without a valid taille the default size is used; a null taille counts as absent.
    int taille = qr::kDefaultPixels;
    if (auto it = call.args.find("taille"); it != call.args.end() && !it->is_null()) {
      // The range is checked on the 64-bit value before narrowing to int, so 5000 is refused and
      // 256 is kept.
      if (!it->is_number_integer() || it->get<long long>() < 16 || it->get<long long>() > 4096)
        return CommandResult::failure("La taille du QR Code doit être un nombre entier de pixels entre 16 et 4096.");
      taille = it->get<int>();
    }
    // The same SVG is returned both as markup and as a data URL.
    const auto document = qr::svg(qr::encode(*texte), taille);
    return CommandResult::success({{"svg", document}, {"url", qr::data_url(document)}});
  });
}

}  // namespace domelia::commandes
