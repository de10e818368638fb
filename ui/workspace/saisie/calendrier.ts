// The month grid of the date input's calendar: weeks start on Monday.

export const MOIS = [
  'Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin',
  'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre',
] as const;
export const JOURS_SEMAINE = ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di'] as const;
export const ANNEE_MIN = 1920;
export const ANNEE_MAX = 2050;

/** Cells of a month (mois 1 to 12): null for the empty cells before day 1, then the day numbers. */
export function grilleMois(annee: number, mois: number): (number | null)[] {
  const premier = new Date(annee, mois - 1, 1).getDay(); // 0 = Sunday
  const vides = (premier + 6) % 7;
  const jours = new Date(annee, mois, 0).getDate();
  return [...Array<null>(vides).fill(null), ...Array.from({ length: jours }, (_, i) => i + 1)];
}

export function decaler(annee: number, ans: number): number {
  return Math.min(ANNEE_MAX, Math.max(ANNEE_MIN, annee + ans));
}

// Calendars currently open on the page: the shell asks before handling its back button.
const ouverts = new Set<symbol>();

export function calendrierOuvert(): boolean {
  return ouverts.size > 0;
}

export function signalerCalendrier(jeton: symbol, ouvert: boolean): void {
  if (ouvert) ouverts.add(jeton);
  else ouverts.delete(jeton);
}
