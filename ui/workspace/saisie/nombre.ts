// Whole numbers in the form: shown with thousands spaces when not being edited, read back leniently.

const ESPACES = /[ \u00a0\u202f]/g;

/** What a number input shows for a stored value. */
export function afficherNombre(valeur: unknown, focalise: boolean): string {
  if (valeur === undefined || valeur === null || valeur === '') return '';
  const brut = String(valeur);
  if (focalise) return brut;
  const n = Number(brut.replace(ESPACES, '').replace(',', '.'));
  if (brut.trim() === '' || !Number.isFinite(n)) return brut;
  const entier = Math.trunc(n);
  const chiffres = String(Math.abs(entier)).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
  return (n < 0 && entier !== 0 ? '-' : '') + chiffres;
}

/** Typed text → the number to store, or '' when nothing readable was typed. */
export function lireNombre(saisie: string, decimales: boolean): number | '' {
  let t = saisie.replace(ESPACES, '').replace(',', '.');
  t = t.replace(decimales ? /[^\d.-]/g : /[^\d-]/g, '');
  if (t === '' || t === '-' || t === '.' || t === '-.') return '';
  if (!/^-?(\d+\.?\d*|\.\d+)$/.test(t)) return '';
  const n = Number(t);
  return Number.isFinite(n) ? n : '';
}

/** A caret position in the spaced display, as a position in the same text without its spaces. */
export function positionSansEspaces(affiche: string, position: number): number {
  return affiche.slice(0, position).replace(ESPACES, '').length;
}
