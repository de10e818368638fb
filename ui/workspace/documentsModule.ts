// The module screen's documents: the orientation of lists and record sheets, the table layout of the
// list, and the A4 viewer's request. Preferences are read again each time a module is entered.
import { useMemo, useRef, useState } from 'preact/hooks';
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import { imprimerRequete } from '../documents/impression';
import { exporterPdf, genererPdf, messageAvecOrientation, PREFIXE_ERREUR_EXPORT } from '../documents/pdf';
import { definirOrientation, dispositionDe, enregistrerDisposition, orientationDe, type DispositionTableau } from '../documents/preferences';
import { assemblerRequete, nomFichierExport } from '../documents/requete';
import type { Orientation, RequeteDocument } from '../documents/types';
import { texteErreur } from '../lib/fichiers';
import type { ProfilStructure } from '../lib/montant';

export type TypeApercu = 'fiche' | 'liste';

export interface Apercu {
  type: TypeApercu;
  enregistrements: Enregistrement[];
  titre: string;
}

export interface Resultat {
  ok: boolean;
  message: string;
}

export function useDocumentsModule(module: DefinitionModule, structure: ProfilStructure) {
  const [orientations, setOrientations] = useState<Record<TypeApercu, Orientation>>(() => ({
    liste: orientationDe('liste'),
    fiche: orientationDe('fiche'),
  }));
  // A list orientation chosen during this visit also gives the blank form its orientation.
  const listeChangee = useRef(false);
  const [disposition, setDisposition] = useState<DispositionTableau>(() => dispositionDe(module.id));
  const [apercu, setApercu] = useState<Apercu | null>(null);

  const requete = (type: TypeApercu, enregistrements: Enregistrement[], titre: string): RequeteDocument =>
    assemblerRequete({
      module, structure, enregistrements, titre, type, orientation: orientations[type], disposition,
    });

  const requeteApercu = useMemo(
    () => (apercu ? requete(apercu.type, apercu.enregistrements, apercu.titre) : null),
    [apercu, orientations, disposition, structure, module],
  );

  return {
    orientations,
    listeChangee,
    disposition,
    apercu,
    requeteApercu,
    changerOrientation(type: TypeApercu, o: Orientation) {
      definirOrientation(type, o);
      if (type === 'liste') listeChangee.current = true;
      setOrientations((avant) => ({ ...avant, [type]: o }));
    },
    changerDisposition(d: DispositionTableau) {
      setDisposition(enregistrerDisposition(module.id, d));
    },
    /** A layout already saved (the reset). */
    remplacerDisposition(d: DispositionTableau) {
      setDisposition(d);
    },
    ouvrirApercu(type: TypeApercu, enregistrements: Enregistrement[], titre: string) {
      setApercu({ type, enregistrements, titre });
    },
    fermerApercu() {
      setApercu(null);
    },
    /** Print of a record sheet or list document; the message for the module's information card. */
    imprimer(type: TypeApercu, enregistrements: Enregistrement[], titre: string): Resultat {
      try {
        return imprimerRequete(requete(type, enregistrements, titre));
      } catch (e) {
        return { ok: false, message: `Erreur impression : ${texteErreur(e)}` };
      }
    },
    async exporter(type: TypeApercu, enregistrements: Enregistrement[], titre: string, ouvrirApres = false): Promise<Resultat> {
      const orientation = orientations[type];
      try {
        const r = await exporterPdf(requete(type, enregistrements, titre), nomFichierExport(module.id, orientation), ouvrirApres);
        return { ok: r.ok, message: r.ok || !r.message.startsWith(PREFIXE_ERREUR_EXPORT) ? messageAvecOrientation(r.message, orientation) : r.message };
      } catch (e) {
        return { ok: false, message: PREFIXE_ERREUR_EXPORT + texteErreur(e) };
      }
    },
    genererPdfApercu() {
      return requeteApercu ? genererPdf(requeteApercu) : Promise.resolve({ ok: false as const, message: '' });
    },
  };
}

export type DocumentsModule = ReturnType<typeof useDocumentsModule>;
