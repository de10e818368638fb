// The A4 viewer's arithmetic: how rows fall onto sheets and how large a sheet is drawn.
import type { Orientation } from './types';

/** Body rows per drawn sheet: the header band and the signature take the rest of the page. */
export const LIGNES_PAR_FEUILLE: Record<Orientation, number> = { portrait: 16, landscape: 10 };

/** A4 at 96 pixels per inch. */
export const TAILLE_FEUILLE_PX: Record<Orientation, { largeur: number; hauteur: number }> = {
  portrait: { largeur: 794, hauteur: 1123 },
  landscape: { largeur: 1123, hauteur: 794 },
};

export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 2;
export const PAS_ZOOM = 0.12;

export type ModeAjustement = 'width' | 'page' | 'manual';

export function nombreFeuilles(nombreLignes: number, orientation: Orientation): number {
  return Math.max(1, Math.ceil(nombreLignes / LIGNES_PAR_FEUILLE[orientation]));
}

/** The rows of sheet `index` (from 0). */
export function lignesDeFeuille<T>(lignes: T[], orientation: Orientation, index: number): T[] {
  const n = LIGNES_PAR_FEUILLE[orientation];
  return lignes.slice(index * n, index * n + n);
}

const borner = (zoom: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom));
const arrondi = (x: number, decimales: number) => Math.round(x * 10 ** decimales) / 10 ** decimales;

/** The room the stage leaves to the sheet: its inner size less 20 px, never under 240 px. */
export function placeDisponible(largeurScene: number, hauteurScene: number): { largeur: number; hauteur: number } {
  return { largeur: Math.max(240, largeurScene - 20), hauteur: Math.max(240, hauteurScene - 20) };
}

/**
 * The zoom a fit mode asks for. A small change is ignored so that the sheet does not shimmer while
 * the stage settles; manual mode keeps what the user chose.
 */
export function zoomAjuste(
  mode: ModeAjustement,
  actuel: number,
  place: { largeur: number; hauteur: number },
  feuille: { largeur: number; hauteur: number },
): number {
  if (mode === 'manual') return borner(actuel);
  const parLargeur = place.largeur / feuille.largeur;
  const voulu = mode === 'width'
    ? Math.min(1, parLargeur)
    : Math.min(1, parLargeur, place.hauteur / feuille.hauteur);
  const nouveau = borner(arrondi(voulu, 4));
  return Math.abs(nouveau - actuel) > 0.004 ? nouveau : actuel;
}

/** "−" and "+": one step, in thousandths, within the bounds. */
export function zoomManuel(actuel: number, sens: -1 | 1): number {
  return borner(arrondi(actuel + sens * PAS_ZOOM, 3));
}

export const pourcentage = (zoom: number) => `${Math.round(zoom * 100)} %`;
