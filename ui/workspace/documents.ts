// The module screen's PDF documents: the orientations of this visit and the exports that lead to a file.
import { useRef, useState } from 'preact/hooks';
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import type { ProfilStructure } from '../lib/montant';
import { texteErreur } from '../lib/fichiers';
import type { ResultatExport } from '../documents/pdf';
import { definirOrientation, dispositionDe, orientationDe } from '../documents/preferences';
import { assemblerRequete, nomFichierExport } from '../documents/requete';
import { messageAvecOrientation, PREFIXE_ERREUR_EXPORT, type Orientation, type TypeDocument } from '../documents/types';

// The builder and its writer are fetched with the first document, not with the screen.
const pdf = () => import('../documents/pdf');

export interface DocumentsModule {
  orientationListe: Orientation;
  orientationFiche: Orientation;
  /** A document is being produced: the buttons that lead to one wait. */
  enCours: boolean;
  changerOrientationListe(o: Orientation): void;
  changerOrientationFiche(o: Orientation): void;
  /** The blank form's orientation: the list's when it was changed during this visit, else the stored one. */
  orientationVierge(): Orientation;
  exporterSelection(enregistrements: readonly Enregistrement[]): Promise<void>;
  exporterFiche(enr: Enregistrement, ouvrirApres?: boolean): Promise<void>;
  ficheVierge(): Promise<void>;
}

/** The module's message after an export: the saver's words and the orientation, or the error as it came. */
export function messageExport(r: ResultatExport, orientation: Orientation): string {
  return r.definition ? messageAvecOrientation(r.message, orientation) : r.message;
}

export function useDocumentsModule(
  module: DefinitionModule,
  structure: ProfilStructure,
  informer: (texte: string, erreur?: boolean) => void,
): DocumentsModule {
  // Read when the module is entered: this screen is remounted for each module.
  const [orientationListe, setOrientationListe] = useState<Orientation>(() => orientationDe('liste'));
  const [orientationFiche, setOrientationFiche] = useState<Orientation>(() => orientationDe('fiche'));
  const listeChangee = useRef(false);
  const [enCours, setEnCours] = useState(false);
  const occupe = useRef(false);

  const produire = async (travail: () => Promise<ResultatExport>, orientation: Orientation) => {
    if (occupe.current) return;
    occupe.current = true;
    setEnCours(true);
    try {
      const r = await travail();
      informer(messageExport(r, orientation), !r.ok);
    } catch (e) {
      informer(PREFIXE_ERREUR_EXPORT + texteErreur(e), true);
    } finally {
      occupe.current = false;
      setEnCours(false);
    }
  };

  const requete = (enregistrements: readonly Enregistrement[], titre: string, orientation: Orientation, type: TypeDocument) =>
    assemblerRequete({
      module,
      structure,
      enregistrements,
      titre,
      orientation,
      type,
      disposition: type === 'liste' ? dispositionDe(module.id) : undefined,
    });

  const orientationVierge = () => (listeChangee.current ? orientationListe : orientationDe('vierge'));

  return {
    orientationListe,
    orientationFiche,
    enCours,
    changerOrientationListe: (o) => {
      definirOrientation('liste', o);
      listeChangee.current = true;
      setOrientationListe(o);
    },
    changerOrientationFiche: (o) => {
      definirOrientation('fiche', o);
      setOrientationFiche(o);
    },
    orientationVierge,
    exporterSelection: (enregistrements) => {
      const o = orientationListe;
      return produire(
        async () =>
          (await pdf()).exporterPdf(requete(enregistrements, `${module.nom} — Sélection`, o, 'liste'), nomFichierExport(module.id, o)),
        o,
      );
    },
    exporterFiche: (enr, ouvrirApres = false) => {
      const o = orientationFiche;
      return produire(
        async () =>
          (await pdf()).exporterPdf(requete([enr], module.objetCentral, o, 'fiche'), nomFichierExport(module.id, o), ouvrirApres),
        o,
      );
    },
    ficheVierge: () => {
      const o = orientationVierge();
      return produire(async () => (await pdf()).exporterFicheVierge(module, structure, o), o);
    },
  };
}
