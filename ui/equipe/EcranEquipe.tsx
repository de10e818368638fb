// The Team screen (owner only): Wi-Fi sharing first (its card holds the screen's message line, which
// also reports resolved conflicts), then the Sync package.
import { useMemo, useRef, useState } from 'preact/hooks';
import { clientCommandes, type Appeler } from '../data/commandes';
import { texteErreur } from '../lib/fichiers';
import { Icone } from '../lib/icones';
import { messageExportPaquet, type EntreeConflit } from '../sync/conflits';
import {
  choisirFichierTexte,
  enregistrerJson,
  type FichierTexte,
  type ResultatImport,
} from '../sync/echange';
import { CarteCollaborateurs } from './CarteCollaborateurs';
import { CarteConnexionRenforcee } from './CarteConnexionRenforcee';
import { CartePartageWifi } from './CartePartageWifi';

export const MESSAGE_PAQUET_INVALIDE = 'Fichier de synchronisation invalide.';

export interface ProprietesEcranEquipe {
  appeler?: Appeler;
  /** The line of the Team screen, kept by the shell so that a resolution can write to it. */
  message: string;
  onMessage(texte: string): void;
  onConflits(entrees: EntreeConflit[]): void;
  onDonneesChangees(): void;
}

export function EcranEquipe(p: ProprietesEcranEquipe) {
  const commande = useMemo(() => clientCommandes(p.appeler), [p.appeler]);
  const champFichier = useRef<HTMLInputElement>(null);
  const [occupe, setOccupe] = useState(false);

  const exporter = async () => {
    setOccupe(true);
    try {
      const f = await commande.exporter_paquet_sync<FichierTexte & { suppressions: number }>();
      p.onMessage(messageExportPaquet(f.suppressions, await enregistrerJson(f)));
    } catch (e) {
      p.onMessage(texteErreur(e));
    }
    setOccupe(false);
  };

  const importer = async () => {
    const contenu = await choisirFichierTexte(champFichier.current);
    if (contenu === null) return;
    setOccupe(true);
    try {
      const r = await commande.importer_paquet_sync<ResultatImport>({ contenu });
      p.onDonneesChangees();
      p.onConflits(r.conflits);
      p.onMessage(r.message);
    } catch (e) {
      p.onMessage(texteErreur(e) || MESSAGE_PAQUET_INVALIDE);
    }
    setOccupe(false);
  };

  return (
    <div class="tavrim-ecran-equipe" data-testid="ecran-equipe">
      <CartePartageWifi appeler={p.appeler} message={p.message} onMessage={p.onMessage} />
      <CarteConnexionRenforcee appeler={p.appeler} onMessage={p.onMessage} />
      <section class="tavrim-carte tavrim-equipe">
        <CarteCollaborateurs appeler={p.appeler} onMessage={p.onMessage} />
        <h3 class="tavrim-carte-titre">Synchronisation par fichier</h3>
        <div class="tavrim-actions tavrim-actions-gauche">
          <button type="button" class="tavrim-bouton" disabled={occupe} onClick={exporter}>
            <Icone nom="exporter" taille={16} /> Exporter paquet sync (.json)
          </button>
          <button type="button" class="tavrim-bouton" disabled={occupe} onClick={importer}>
            <Icone nom="importer" taille={16} /> Importer paquet sync (.json)
          </button>
          <input ref={champFichier} type="file" accept="application/json" hidden tabIndex={-1} aria-hidden="true" />
        </div>
      </section>
    </div>
  );
}
