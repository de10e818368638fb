// The session of this window: which account is unlocked, and the core session that proves it.
// Both live in session storage, so a reload of the window stays unlocked and a new window asks for
// the PIN; the core alone decides whether the session is still good.
import { clientCommandes, type Appeler } from '../data/commandes';
import { CLE_SESSION, definirSession } from '../lib/hote';

export const CLE_SESSION_UID = 'tavrim-session-uid';
export const CLE_SESSION_ID = CLE_SESSION;

export const RAISON_DEMARRAGE = 'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.';
export const RAISON_MANUELLE = 'Session verrouillée manuellement.';
export const RAISON_INACTIVITE = "Verrouillage automatique après 15 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN = 'Verrouillage automatique après 15 minutes en arrière-plan.';

/** The public face of an Account record: never a salt nor a hash. */
export interface Compte {
  id: string;
  identifiant: string;
  nom_affiche?: string;
  nom_complet: string;
  role: string;
  actif: boolean;
  /** The module ids open to a collaborator; absent: every module (see modulesAutorises). */
  modules?: string[];
}

export interface SessionOuverte {
  session: string;
  compte: Compte;
  /** The owner's new recovery code, when the core just drew one: shown once, never stored here. */
  code_secours?: string;
}


function lire(cle: string): string | null {
  try {
    return sessionStorage.getItem(cle);
  } catch {
    return null;
  }
}

export function retenirSession(ouverte: SessionOuverte): void {
  definirSession(ouverte.session);
  try {
    sessionStorage.setItem(CLE_SESSION_UID, ouverte.compte.id);
    sessionStorage.setItem(CLE_SESSION_ID, ouverte.session);
  } catch {
    /* storage refused: the session lasts as long as this page */
  }
}

export function oublierSession(): void {
  definirSession(null);
  try {
    sessionStorage.removeItem(CLE_SESSION_UID);
    sessionStorage.removeItem(CLE_SESSION_ID);
  } catch {
    /* nothing stored */
  }
}

export type Demarrage =
  | { face: 'assistant' }
  | { face: 'verrou'; comptes: Compte[]; compte: Compte; raison: string }
  | { face: 'shell'; comptes: Compte[]; compte: Compte };

/**
 * Which face the principal installation opens on: the Set-up assistant when no account exists, the
 * shell when this window's session is still known to the core for an active account with the stored
 * id, the Lock screen otherwise.
 */
export async function deciderDemarrage(appeler?: Appeler): Promise<Demarrage> {
  const commande = clientCommandes(appeler);
  const comptes = (await commande.comptes_publics<Compte[]>()) ?? [];
  if (comptes.length === 0) {
    oublierSession();
    return { face: 'assistant' };
  }
  const uid = lire(CLE_SESSION_UID);
  const id = lire(CLE_SESSION_ID);
  if (uid && id) {
    definirSession(id);
    try {
      const { compte } = await commande.session_courante<{ compte: Compte }>();
      if (compte && compte.id === uid && compte.actif) return { face: 'shell', comptes, compte };
    } catch {
      /* an unknown or closed session: the PIN is asked again */
    }
  }
  oublierSession();
  return { face: 'verrou', comptes, compte: comptes[0], raison: RAISON_DEMARRAGE };
}

/** Closes this window's session, in the core too (a copied session id then opens nothing). */
export async function fermerSession(appeler?: Appeler): Promise<void> {
  // The request takes the session header when it starts; the window forgets it at once.
  const fermeture = clientCommandes(appeler).verrouiller();
  oublierSession();
  try {
    await fermeture;
  } catch {
    /* already closed, or the core is gone: the window is locked all the same */
  }
}
