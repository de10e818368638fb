// What the list looked like when the user left a module: restored when it is shown again, for the
// life of the page.
import type { SensTri } from './tri';

export interface EtatListe {
  recherche: string;
  filtreStatut: string;
  triColonne: string;
  triSens: SensTri;
  scrollY: number;
}

const ETATS = new Map<string, EtatListe>();

export function lireEtatListe(moduleId: string): EtatListe | undefined {
  const etat = ETATS.get(moduleId);
  return etat ? { ...etat } : undefined;
}

export function ecrireEtatListe(moduleId: string, etat: EtatListe): void {
  ETATS.set(moduleId, { ...etat });
}

/** Keeps the remembered scroll position while the criteria change. */
export function dernierScroll(moduleId: string): number {
  return ETATS.get(moduleId)?.scrollY ?? 0;
}

export function oublierEtatsListe(): void {
  ETATS.clear();
}
