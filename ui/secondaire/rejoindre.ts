// The join screen's rules, apart from the screen: the checks of a first access before anything is
// hashed or sent, and the calls the screen makes to the Wi-Fi host.
import type { ApiWifi, ReponseHote } from './api';

export type { DemandeConnexion, ReponseHote } from './api';

export const SIX_CHIFFRES = /^[0-9]{6}$/;

export interface Personnalisation {
  /** The initial password and PIN, as typed. */
  motDePasse: string;
  pin: string;
  nouveauMotDePasse: string;
  confirmationMotDePasse: string;
  nouveauPin: string;
  confirmationPin: string;
}

/** The first refusal of a first-access personalisation, in the order the collaborator reads them, or null. */
export function erreurPersonnalisation(p: Personnalisation): string | null {
  if (p.nouveauMotDePasse.length < 6) return 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.';
  if (p.confirmationMotDePasse !== p.nouveauMotDePasse) return 'La confirmation du nouveau mot de passe ne correspond pas.';
  if (p.nouveauMotDePasse === p.motDePasse) return 'Choisissez un mot de passe différent du mot de passe initial.';
  if (!SIX_CHIFFRES.test(p.nouveauPin)) return 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.';
  if (p.confirmationPin !== p.nouveauPin) return 'La confirmation du nouveau PIN ne correspond pas.';
  if (p.nouveauPin === p.pin) return 'Choisissez un PIN personnel différent du PIN initial.';
  return null;
}

/** The three calls the join screen makes; each resolves with the host's answer, or null when none came. */
export type AppelsRejoindre = Pick<ApiWifi, 'rejoindre' | 'sel' | 'login'>;

export const texte = (v: unknown): string => (typeof v === 'string' ? v : '');
export const erreurDe = (r: ReponseHote, repli: string): string => texte(r.erreur) || repli;
