// Sorting the list by one column: numbers for money and whole quantities, calendar order for dates,
// French collation for the rest. Ties keep the load order (most recently changed first).
import { num, type DefinitionModule, type Enregistrement } from '../core/catalogue';
import { enTexte, estChampNumerique, trouverChamp } from './champs';

export type SensTri = 'asc' | 'desc';

export interface Tri {
  /** Field key; empty for no sort. */
  colonne: string;
  sens: SensTri;
}

const COLLATION = new Intl.Collator('fr');
const DATE_JJMMAAAA = /^(\d{2})\/(\d{2})\/(\d{4})$/;

/** DD/MM/YYYY compares as YYYY-MM-DD; any other text as it is. */
export function cleDate(valeur: unknown): string {
  const texte = enTexte(valeur);
  const m = DATE_JJMMAAAA.exec(texte);
  return m ? `${m[3]}-${m[2]}-${m[1]}` : texte;
}

function comparerTextesBruts(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * Sorted copy of `liste`; `rang(element)` is its load position, which settles ties.
 * Sort keys are computed once per element, not once per comparison.
 */
export function trierPar<T>(
  module: DefinitionModule,
  liste: readonly T[],
  tri: Tri,
  enregistrement: (element: T) => Enregistrement,
  rang: (element: T) => number,
): T[] {
  if (!tri.colonne) return [...liste];
  const champ = trouverChamp(module, tri.colonne);
  const signe = tri.sens === 'desc' ? -1 : 1;
  const valeurs = liste.map((e) => enregistrement(e)[tri.colonne]);
  const ordre = liste.map((_, i) => i);
  let comparer: (i: number, j: number) => number;
  if (champ && estChampNumerique(champ)) {
    const cles = valeurs.map(num);
    comparer = (i, j) => cles[i] - cles[j];
  } else if (champ?.type === 'date') {
    const cles = valeurs.map(cleDate);
    comparer = (i, j) => comparerTextesBruts(cles[i], cles[j]);
  } else {
    // Collating each distinct text once, then comparing ranks, keeps large lists fast.
    const textes = valeurs.map(enTexte);
    const distincts = [...new Set(textes)].sort(COLLATION.compare);
    const rangs = new Map<string, number>();
    let precedent: string | undefined;
    let r = -1;
    for (const t of distincts) {
      if (precedent === undefined || COLLATION.compare(precedent, t) !== 0) r += 1;
      rangs.set(t, r);
      precedent = t;
    }
    const cles = textes.map((t) => rangs.get(t) ?? 0);
    comparer = (i, j) => cles[i] - cles[j];
  }
  const rangs = liste.map(rang);
  ordre.sort((i, j) => signe * comparer(i, j) || rangs[i] - rangs[j]);
  return ordre.map((i) => liste[i]);
}

/** A click on a header: the same column flips its direction, another column sorts ascending. */
export function triApresClic(tri: Tri, colonne: string): Tri {
  if (tri.colonne === colonne) return { colonne, sens: tri.sens === 'asc' ? 'desc' : 'asc' };
  return { colonne, sens: 'asc' };
}
