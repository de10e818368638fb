// The month of the budget and staff lists: a movement belongs to the month of its `date_mvt`, a staff
// line to the month of its `date_paie`. Months are counted as one number (year × 12 + month − 1), so
// that moving, comparing and grouping never meet calendar arithmetic.
import type { DefinitionModule } from '../core/catalogue';

export const NOMS_MOIS = [
  'Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin',
  'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre',
] as const;

/** The fields that place a record in a month, by order of preference. */
export const CHAMPS_MOIS = ['date_mvt', 'date_paie'] as const;

/** A month as one number: year × 12 + (month − 1). */
export type IndexMois = number;

export function champMois(module: DefinitionModule): string | null {
  for (const cle of CHAMPS_MOIS) if (module.champs.some((c) => c.cle === cle && c.type === 'date')) return cle;
  return null;
}

export const indexMois = (annee: number, mois: number): IndexMois => annee * 12 + mois - 1;
export const anneeDe = (m: IndexMois): number => Math.floor(m / 12);
/** 1 to 12. */
export const moisDe = (m: IndexMois): number => (m % 12) + 1;

export function moisCourant(maintenant: Date = new Date()): IndexMois {
  return indexMois(maintenant.getFullYear(), maintenant.getMonth() + 1);
}

export function libelleMois(m: IndexMois): string {
  return `${NOMS_MOIS[moisDe(m) - 1]} ${anneeDe(m)}`;
}

/** "déc. 2026" style, for the twelve-month strip. */
const NOMS_COURTS = ['janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.'];

export function libelleMoisCourt(m: IndexMois): string {
  return `${NOMS_COURTS[moisDe(m) - 1]} ${anneeDe(m)}`;
}

const chiffre = (c: number) => (c >= 48 && c <= 57 ? c - 48 : -1);

/**
 * The month of a DD/MM/YYYY date, or null for anything else (empty, other format, month 00 or 13).
 * Read digit by digit: the month view parses every record's date.
 */
export function moisDeDate(valeur: unknown): IndexMois | null {
  if (typeof valeur !== 'string') return null;
  let t = valeur;
  if (t.length !== 10) {
    t = t.trim();
    if (t.length !== 10) return null;
  }
  if (t.charCodeAt(2) !== 47 || t.charCodeAt(5) !== 47) return null;
  const j1 = chiffre(t.charCodeAt(0));
  const j2 = chiffre(t.charCodeAt(1));
  const m1 = chiffre(t.charCodeAt(3));
  const m2 = chiffre(t.charCodeAt(4));
  let annee = 0;
  for (let i = 6; i < 10; i++) {
    const c = chiffre(t.charCodeAt(i));
    if (c < 0) return null;
    annee = annee * 10 + c;
  }
  if (j1 < 0 || j2 < 0 || m1 < 0 || m2 < 0) return null;
  const jour = j1 * 10 + j2;
  const mois = m1 * 10 + m2;
  if (mois < 1 || mois > 12 || jour < 1 || jour > joursDuMois(indexMois(annee, mois))) return null;
  return indexMois(annee, mois);
}

export function joursDuMois(m: IndexMois): number {
  return new Date(anneeDe(m), moisDe(m), 0).getDate();
}

const deux = (n: number) => String(n).padStart(2, '0');

/** First and last day of the month as DD/MM/YYYY. */
export function bornesMois(m: IndexMois): { premier: string; dernier: string } {
  const suffixe = `/${deux(moisDe(m))}/${anneeDe(m)}`;
  return { premier: `01${suffixe}`, dernier: `${deux(joursDuMois(m))}${suffixe}` };
}

/** Keeps, in their order, the items whose date falls in the month; `null` is "Tous" and keeps them all. */
export function filtrerParMois<T>(
  items: readonly T[],
  date: (item: T) => unknown,
  mois: IndexMois | null,
): T[] {
  if (mois === null) return items as T[];
  const out: T[] = [];
  for (const item of items) if (moisDeDate(date(item)) === mois) out.push(item);
  return out;
}
