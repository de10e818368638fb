// The Encrypted backup's two buttons, their dialog and their message line, in one piece that a screen
// reserved to the owner can host.
import { useMemo, useRef, useState } from 'preact/hooks';
import { clientCommandes, type Appeler } from '../data/commandes';
import { Icone } from '../lib/icones';
import { texteErreur } from '../lib/fichiers';
import { DialogueSauvegarde } from './DialogueSauvegarde';
import {
  choisirFichierTexte,
  enregistrerJson,
  type FichierTexte,
  type ResultatRestauration,
} from './echange';

export const MESSAGE_RESTAURATION_REFUSEE = 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.';

export interface ProprietesBoutonsSauvegarde {
  appeler?: Appeler;
  /** After a restore: the restored Structure profile (or null) and the counts to refresh. */
  onRestauree?(structure: Record<string, unknown> | null): void;
}

export function BoutonsSauvegarde(p: ProprietesBoutonsSauvegarde) {
  const commande = useMemo(() => clientCommandes(p.appeler), [p.appeler]);
  const champFichier = useRef<HTMLInputElement>(null);
  const [mode, setMode] = useState<'export' | 'restauration' | null>(null);
  const [texteFichier, setTexteFichier] = useState('');
  const [message, setMessage] = useState<{ texte: string; erreur: boolean } | null>(null);

  const exporter = async (phrase: string): Promise<string | null> => {
    let fichier: FichierTexte;
    try {
      fichier = await commande.exporter_sauvegarde<FichierTexte>({ phrase });
    } catch (e) {
      return texteErreur(e) || 'Échec de la sauvegarde.';
    }
    setMode(null);
    const enregistre = await enregistrerJson(fichier);
    setMessage({
      texte: enregistre.ok ? `Sauvegarde chiffrée AES-256-GCM créée. ${enregistre.message}` : enregistre.message,
      erreur: !enregistre.ok,
    });
    return null;
  };

  const restaurer = async (phrase: string): Promise<string | null> => {
    try {
      const r = await commande.restaurer_sauvegarde<ResultatRestauration>({ contenu: texteFichier, phrase });
      setMode(null);
      setTexteFichier('');
      p.onRestauree?.(r.structure);
      setMessage({ texte: r.message, erreur: false });
      return null;
    } catch (e) {
      // The core says why (a role refused, a lost session); a file it cannot read has one sentence.
      return texteErreur(e) || MESSAGE_RESTAURATION_REFUSEE;
    }
  };

  const choisir = async () => {
    const texte = await choisirFichierTexte(champFichier.current);
    if (texte === null) return;
    setTexteFichier(texte);
    setMode('restauration');
  };

  return (
    <div class="tavrim-sauvegardes">
      <div class="tavrim-actions tavrim-actions-gauche">
        <button type="button" class="tavrim-bouton" onClick={() => setMode('export')}>
          <Icone nom="sauvegarde" taille={16} /> Exporter sauvegarde AES-256-GCM
        </button>
        <button type="button" class="tavrim-bouton" onClick={choisir}>
          <Icone nom="restaurer" taille={16} /> Restaurer sauvegarde
        </button>
        <input ref={champFichier} type="file" accept="application/json,.json" hidden tabIndex={-1} aria-hidden="true" />
      </div>
      {message && (
        <div class={`tavrim-carte-info ${message.erreur ? 'tavrim-carte-info-erreur' : 'tavrim-carte-info-succes'}`} role="status">
          <span>{message.texte}</span>
          <button type="button" class="tavrim-bouton" onClick={() => setMessage(null)}>Fermer</button>
        </div>
      )}
      {mode && (
        <DialogueSauvegarde
          mode={mode}
          onValider={mode === 'export' ? exporter : restaurer}
          onFermer={() => setMode(null)}
        />
      )}
    </div>
  );
}
