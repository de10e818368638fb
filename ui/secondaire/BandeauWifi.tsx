// The connection banner of a phone working on the household's data: whether the last exchange reached
// the PC, who is connected, how many writes still wait, and the two actions.
import { useState } from 'preact/hooks';
import { libelleRole } from '../security/permissions';
import type { EtatSecondaire } from './contrat';
import './bandeau.css';

export const COULEUR_EN_LIGNE = '#1D3F91';
export const COULEUR_HORS_LIGNE = '#B45309';

/** What the banner says for one state; the waiting count is absent when the queue is empty. */
export function contenuBandeau(etat: Pick<EtatSecondaire, 'enLigne' | 'enAttente' | 'compte'>): {
  fond: string;
  statut: string;
  session: string;
  attente?: string;
} {
  const compte = etat.compte;
  return {
    fond: etat.enLigne ? COULEUR_EN_LIGNE : COULEUR_HORS_LIGNE,
    statut: etat.enLigne ? 'Connecté au Wi-Fi équipe' : 'Hors ligne (brouillons locaux actifs)',
    session: `${compte?.nom_complet || compte?.identifiant || ''} (${libelleRole(compte?.role)})`,
    attente: etat.enAttente > 0 ? `· ${etat.enAttente} opération(s) en attente` : undefined,
  };
}

export interface ProprietesBandeauWifi {
  etat: EtatSecondaire;
  /** A short result line under the banner (a conflict settled, a refused write); empty for none. */
  message?: string;
  onSynchroniser(): Promise<void>;
  onDeconnexion(): void;
}

export function BandeauWifi(p: ProprietesBandeauWifi) {
  const [occupe, setOccupe] = useState(false);
  const c = contenuBandeau(p.etat);
  const synchroniser = async () => {
    setOccupe(true);
    try {
      await p.onSynchroniser();
    } finally {
      setOccupe(false);
    }
  };
  return (
    <div
      class="tavrim-banniere tavrim-bandeau-wifi"
      style={{ background: c.fond, color: '#FFFFFF' }}
      data-testid="bandeau-wifi"
      data-en-ligne={p.etat.enLigne ? 'oui' : 'non'}
    >
      <div class="tavrim-bandeau-wifi-texte" role="status">
        <span>
          {c.statut} · {c.session}
        </span>
        {c.attente && (
          <>
            {' '}
            <strong data-testid="bandeau-wifi-attente">{c.attente}</strong>
          </>
        )}
        {p.message && <span class="tavrim-bandeau-wifi-message">{p.message}</span>}
      </div>
      <div class="tavrim-bandeau-wifi-actions">
        <button type="button" class="tavrim-bouton tavrim-bouton-bandeau" disabled={occupe} onClick={synchroniser}>
          Synchroniser
        </button>
        <button type="button" class="tavrim-bouton tavrim-bouton-bandeau" onClick={p.onDeconnexion}>
          Déconnexion
        </button>
      </div>
    </div>
  );
}
