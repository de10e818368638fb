// The journal screen: the 80 latest entries of the chained journal and a check of the whole chain.
import { useEffect, useState } from 'preact/hooks';
import { Icone } from '../lib/icones';

export interface EntreeJournal {
  id: string;
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  hash_courant: string;
}

export interface Verification {
  intacte: boolean;
  total: number;
  index?: number;
}

export interface ProprietesJournal {
  recents(): Promise<EntreeJournal[]>;
  verifier(): Promise<Verification>;
}

export function messageVerification(v: Verification): string {
  return v.intacte ? `Chaîne SHA-256 intacte (${v.total} entrées).` : `Anomalie détectée à l'index ${v.index}.`;
}

export function horodatageAffiche(horodatage: string): string {
  return horodatage.replace('T', ' ').slice(0, 19);
}

function texte(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

export function EcranJournal(p: ProprietesJournal) {
  const [entrees, setEntrees] = useState<EntreeJournal[] | null>(null);
  const [message, setMessage] = useState<{ texte: string; erreur: boolean } | null>(null);
  const [occupe, setOccupe] = useState(false);

  useEffect(() => {
    p.recents().then(setEntrees, (e) => {
      setEntrees([]);
      setMessage({ texte: texte(e), erreur: true });
    });
  }, []);

  const verifier = async () => {
    setOccupe(true);
    try {
      const v = await p.verifier();
      setMessage({ texte: messageVerification(v), erreur: !v.intacte });
    } catch (e) {
      setMessage({ texte: texte(e), erreur: true });
    }
    setOccupe(false);
  };

  return (
    <section class="tavrim-carte tavrim-journal">
      <h3 class="tavrim-carte-titre">Journal d'audit chaîné (SHA-256)</h3>
      <div class="tavrim-actions tavrim-actions-gauche">
        <button type="button" class="tavrim-bouton tavrim-bouton-primaire" disabled={occupe} onClick={verifier}>
          <Icone nom="securite" taille={16} /> Vérifier l'intégrité SHA-256
        </button>
      </div>
      {message && (
        <div class={`tavrim-carte-info ${message.erreur ? 'tavrim-carte-info-erreur' : 'tavrim-carte-info-succes'}`} role="status">
          <span>{message.texte}</span>
          <button type="button" class="tavrim-bouton" onClick={() => setMessage(null)}>
            Fermer
          </button>
        </div>
      )}
      <div class="tavrim-tableau-cadre">
        <table class="tavrim-tableau">
          <thead>
            <tr>
              <th>Horodatage UTC</th>
              <th>Utilisateur</th>
              <th>Action</th>
              <th>Cible</th>
              <th>Empreinte</th>
            </tr>
          </thead>
          <tbody>
            {(entrees ?? []).map((e) => (
              <tr key={e.id}>
                <td>{horodatageAffiche(e.horodatage)}</td>
                <td>{e.utilisateur}</td>
                <td>{e.action}</td>
                <td>{e.cible}</td>
                <td class="tavrim-empreinte">{e.hash_courant.slice(0, 12)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
