// The module screen's documents: the orientations of this visit, the list's table layout, the exports
// that lead to a file, printing, and the request shown in the A4 viewer.
import { useMemo, useRef, useState } from 'preact/hooks';
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import type { ProfilStructure } from '../lib/montant';
import { texteErreur } from '../lib/fichiers';
import type { ResultatExport } from '../documents/pdf';
import { imprimerRequete, PREFIXE_ERREUR_IMPRESSION } from '../documents/impression';
import {
  definirOrientation, dispositionDe, enregistrerDisposition, orientationDe, reinitialiserDisposition,
  type DispositionTableau,
} from '../documents/preferences';
import { assemblerRequete, nomFichierExport } from '../documents/requete';
import {
  messageAvecOrientation, PREFIXE_ERREUR_EXPORT, type Orientation, type RequeteDocument, type TypeDocument,
} from '../documents/types';

// The builder and its writer are fetched with the first document, not with the screen.
const pdf = () => import('../documents/pdf');

/** What the A4 viewer shows: a record sheet or a list document. */
export type TypeApercu = 'fiche' | 'liste';

export interface Apercu {
  type: TypeApercu;
  enregistrements: Enregistrement[];
  titre: string;
}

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
  /** The module's table layout, applied to the list and to list documents. */
  disposition: DispositionTableau;
  changerDisposition(d: DispositionTableau): void;
  reinitialiserDisposition(): void;
  apercu: Apercu | null;
  /** The viewed document's request, redrawn when its type's orientation or the layout changes. */
  requeteApercu: RequeteDocument | null;
  ouvrirApercu(type: TypeApercu, enregistrements: Enregistrement[], titre: string): void;
  fermerApercu(): void;
  /** The viewer's orientation pair acts as the selector of the viewed type. */
  changerOrientation(type: TypeApercu, o: Orientation): void;
  imprimer(type: TypeApercu, enregistrements: readonly Enregistrement[], titre: string): void;
  /** "Enregistrer PDF" and "Externe" of the viewer. */
  exporterApercu(ouvrirApres: boolean): Promise<void>;
  genererPdfApercu(): Promise<{ ok: boolean; base64?: string; message?: string }>;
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
  const [disposition, setDisposition] = useState<DispositionTableau>(() => dispositionDe(module.id));
  const [apercu, setApercu] = useState<Apercu | null>(null);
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
      disposition: type === 'liste' ? disposition : undefined,
    });

  const orientationDuType = (type: TypeApercu) => (type === 'liste' ? orientationListe : orientationFiche);
  const requeteApercu = useMemo(
    () => (apercu ? requete(apercu.enregistrements, apercu.titre, orientationDuType(apercu.type), apercu.type) : null),
    [apercu, orientationListe, orientationFiche, disposition, structure, module],
  );

  const orientationVierge = () => (listeChangee.current ? orientationListe : orientationDe('vierge'));

  const changerOrientationListe = (o: Orientation) => {
    definirOrientation('liste', o);
    listeChangee.current = true;
    setOrientationListe(o);
  };
  const changerOrientationFiche = (o: Orientation) => {
    definirOrientation('fiche', o);
    setOrientationFiche(o);
  };

  return {
    orientationListe,
    orientationFiche,
    enCours,
    changerOrientationListe,
    changerOrientationFiche,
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
    disposition,
    changerDisposition: (d) => setDisposition(enregistrerDisposition(module.id, d)),
    reinitialiserDisposition: () => setDisposition(reinitialiserDisposition(module.id)),
    apercu,
    requeteApercu,
    ouvrirApercu: (type, enregistrements, titre) => setApercu({ type, enregistrements, titre }),
    fermerApercu: () => setApercu(null),
    changerOrientation: (type, o) => (type === 'liste' ? changerOrientationListe(o) : changerOrientationFiche(o)),
    imprimer: (type, enregistrements, titre) => {
      try {
        const r = imprimerRequete(requete(enregistrements, titre, orientationDuType(type), type));
        informer(r.message, !r.ok);
      } catch (e) {
        informer(PREFIXE_ERREUR_IMPRESSION + texteErreur(e), true);
      }
    },
    exporterApercu: (ouvrirApres) => {
      if (!apercu || !requeteApercu) return Promise.resolve();
      const o = orientationDuType(apercu.type);
      return produire(async () => (await pdf()).exporterPdf(requeteApercu, nomFichierExport(module.id, o), ouvrirApres), o);
    },
    genererPdfApercu: async () => (requeteApercu ? (await pdf()).genererPdf(requeteApercu) : { ok: false }),
  };
}
