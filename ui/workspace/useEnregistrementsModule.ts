// What the module screen writes through the data source: a saved record, the deletion the user
// confirmed, and the CSV exchange of the list.
import { useState } from 'preact/hooks';
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import type { ResultatSauvegarde, SourceDonnees } from '../data/source';
import { exporterCsv, importerCsv } from '../documents/echangeCsv';
import type { Permissions } from '../security/permissions';
import { elementsSupprimes, MESSAGES_MODULE } from './messages';

export interface DemandeSuppression {
  ids: string[];
  libelle: string;
}

export interface OptionsEnregistrements {
  module: DefinitionModule;
  source: SourceDonnees;
  identifiant: string;
  formation: boolean;
  permissions: Permissions;
  informer(texte: string, erreur?: boolean): void;
  /** Reads the list again. */
  recharger(): Promise<unknown>;
  /** Tells the shell the store changed (counts, Wi-Fi devices). */
  onDonneesChangees(): void;
  /** The deleted ids are gone: the selection and the open detail let go of them. */
  onSupprimes(ids: string[]): void;
  /** Closes the row's action sheet before a dialog opens. */
  fermerFeuille(): void;
}

export function useEnregistrementsModule(o: OptionsEnregistrements) {
  const { module, source, identifiant, formation, permissions, informer } = o;
  const [suppression, setSuppression] = useState<DemandeSuppression | null>(null);
  const [suppressionEnCours, setSuppressionEnCours] = useState(false);
  const [csvEnCours, setCsvEnCours] = useState(false);

  const enregistrerDans = (table: string, donnees: Enregistrement, versionBase: number): Promise<ResultatSauvegarde> =>
    source.enregistrer(table, donnees, versionBase, identifiant, formation);

  const enregistrer = async (donnees: Enregistrement, versionBase: number): Promise<ResultatSauvegarde> => {
    const resultat = await enregistrerDans(module.table, donnees, versionBase);
    if (resultat.ok) {
      await o.recharger();
      o.onDonneesChangees();
    }
    return resultat;
  };

  const demanderSuppression = (ids: string[], libelle: string) => {
    o.fermerFeuille();
    if (!permissions.peutSupprimer) {
      informer(MESSAGES_MODULE.refusSuppression, true);
      return;
    }
    if (ids.length > 0) setSuppression({ ids, libelle });
  };

  const confirmerSuppression = async () => {
    if (!suppression || suppressionEnCours) return;
    const { ids } = suppression;
    setSuppressionEnCours(true);
    const resultat = await source.supprimer(module.table, ids, identifiant, formation);
    setSuppressionEnCours(false);
    setSuppression(null);
    if (!resultat.ok) {
      // Part of the request may have gone through (one mutation per record on a phone): show the truth.
      await o.recharger();
      informer(resultat.message || MESSAGES_MODULE.suppressionNonAppliquee, true);
      return;
    }
    o.onSupprimes(ids);
    await o.recharger();
    o.onDonneesChangees();
    informer(elementsSupprimes(ids.length));
  };

  const exporter = async (affichees: Enregistrement[]) => {
    if (csvEnCours || affichees.length === 0) return;
    setCsvEnCours(true);
    const compteRendu = await exporterCsv(module, affichees);
    setCsvEnCours(false);
    informer(compteRendu.message, !compteRendu.ok);
  };

  const importer = async (fichier: File) => {
    if (csvEnCours) return;
    setCsvEnCours(true);
    informer('Import du fichier CSV en cours…');
    const compteRendu = await importerCsv(
      { module, source, identifiant, formation, peutEcrire: permissions.peutEcrire },
      fichier,
    );
    // Lines created before a failure stay: the list shows them either way.
    if (compteRendu.crees > 0 || compteRendu.ok) {
      await o.recharger();
      o.onDonneesChangees();
    }
    setCsvEnCours(false);
    informer(compteRendu.message, !compteRendu.ok);
  };

  return {
    enregistrer,
    enregistrerDans,
    suppression,
    suppressionEnCours,
    demanderSuppression,
    confirmerSuppression,
    /** Back or "Annuler": the dialog closes unless the deletion is under way. */
    annulerSuppression: () => setSuppression(null),
    csvEnCours,
    exporterCsv: exporter,
    importerCsv: importer,
  };
}

export type EnregistrementsModule = ReturnType<typeof useEnregistrementsModule>;
