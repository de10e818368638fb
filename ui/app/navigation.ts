// Navigation rules of the shell, kept free of the screen so they can be checked on their own.
import type { IdEcran } from './ecrans';
import { ECRANS_GARDES, type Permissions } from '../security/permissions';

export interface Emplacement {
  ecran: IdEcran;
  module?: string;
}

export const TAILLE_PILE = 40;

export function memeEmplacement(a: Emplacement, b: Emplacement): boolean {
  return a.ecran === b.ecran && (a.module ?? '') === (b.module ?? '');
}

/** Appends the current location unless it is the target; keeps the 40 latest. */
export function empiler(pile: readonly Emplacement[], courant: Emplacement, cible: Emplacement): Emplacement[] {
  if (memeEmplacement(courant, cible)) return [...pile];
  const suite = [...pile, courant];
  return suite.length > TAILLE_PILE ? suite.slice(suite.length - TAILLE_PILE) : suite;
}

/** Screens that a role (or a Secondary device) may not open: the request is ignored. */
export function navigationRefusee(cible: IdEcran, permissions: Permissions, secondaire: boolean): boolean {
  const garde = ECRANS_GARDES[cible];
  if (!garde) return false;
  if (secondaire && garde.refuse_sur_secondaire) return true;
  return !permissions[garde.permission];
}

/** Where "back" goes once no dialog, panel or sub-view took the request; null: nothing happens. */
export function cibleRetour(
  pile: readonly Emplacement[],
  courant: Emplacement,
): { cible: Emplacement; pile: Emplacement[] } | null {
  if (pile.length > 0) return { cible: pile[pile.length - 1], pile: pile.slice(0, -1) };
  if (courant.ecran !== 'accueil') return { cible: { ecran: 'accueil' }, pile: [] };
  return null;
}

/** Phone layout: a narrow window, or a phone held sideways (coarse pointer, low and not too wide). */
export function dispositionTelephone(largeur: number, hauteur: number, pointeurGrossier: boolean): boolean {
  return largeur <= 639 || (pointeurGrossier && hauteur <= 500 && largeur <= 920);
}

export type Largeur = 'telephone' | 'tablette' | 'bureau';
export function classeLargeur(largeur: number, telephone: boolean): Largeur {
  if (telephone) return 'telephone';
  return largeur >= 1024 ? 'bureau' : 'tablette';
}

/**
 * Steps that shrink the header title until it fits on one line: the size from 16.5 px down to
 * 11.2 px by 0.4, then letter spacing down to -0.04 em by 0.005, then the size down to 10 px by 0.3;
 * at most 60 steps.
 */
export function etapesTitre(): { taille: number; espacement: number }[] {
  const etapes: { taille: number; espacement: number }[] = [];
  let taille = 16.5;
  let espacement = 0;
  etapes.push({ taille, espacement });
  while (taille - 0.4 >= 11.2 - 1e-9 && etapes.length < 61) {
    taille = Math.round((taille - 0.4) * 100) / 100;
    etapes.push({ taille, espacement });
  }
  while (espacement - 0.005 >= -0.04 - 1e-9 && etapes.length < 61) {
    espacement = Math.round((espacement - 0.005) * 1000) / 1000;
    etapes.push({ taille, espacement });
  }
  while (taille - 0.3 >= 10 - 1e-9 && etapes.length < 61) {
    taille = Math.round((taille - 0.3) * 100) / 100;
    etapes.push({ taille, espacement });
  }
  return etapes;
}
