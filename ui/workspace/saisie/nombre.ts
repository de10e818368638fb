// Numbers in the form: shown with thousands spaces when not being edited, read back as what was typed.
// A whole-number field never turns "1,5" into 15: a decimal mark there is refused with a message.

const ESPACES = /[\s\u00a0\u202f]/g;
const MOINS = /[\u2212\u2013]/g;
/** A currency written before or after the number ("1 250 000 FCFA", "FCFA 500", "2 000 F CFA", "€"). */
const DEVISE_FIN = /(?:[\s\u00a0\u202f]*(?:f[\s\u00a0\u202f]*cfa|fcfa|cfa|xaf|xof|cdf|fc|f|€|eur))+$/i;
const DEVISE_DEBUT = /^(?:fcfa|f[\s\u00a0\u202f]*cfa|cfa|xaf|xof|cdf|fc|€|eur)[\s\u00a0\u202f]*/i;

/** A number that a number input shows grouped; anything else is shown as it is stored. */
function nombreStocke(valeur: unknown): number | undefined {
  if (typeof valeur === 'number') return Number.isFinite(valeur) ? valeur : undefined;
  const brut = String(valeur).replace(ESPACES, '');
  if (!/^-?\d+(\.\d+)?$/.test(brut)) return undefined;
  return Number(brut);
}

/** Digits in groups of three separated by a space: 1250000 → "1 250 000". */
export function grouperChiffres(chiffres: string): string {
  return chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
}

/** What a number input shows for a stored value. */
export function afficherNombre(valeur: unknown, focalise: boolean): string {
  if (valeur === undefined || valeur === null || valeur === '') return '';
  const brut = String(valeur);
  if (focalise) return brut;
  const n = nombreStocke(valeur);
  if (n === undefined) return brut;
  const entier = Math.trunc(n);
  return (n < 0 && entier !== 0 ? '-' : '') + grouperChiffres(String(Math.abs(entier)));
}

/** What was typed, read: a number, nothing (''), or why it is not one, with the sentence to show. */
export type LectureNombre = { valeur: number | '' } | { erreur: string; motif: 'decimale' | 'illisible' };

function texteCite(saisie: string): string {
  const t = saisie.trim();
  return t.length > 24 ? `${t.slice(0, 23)}…` : t;
}

/**
 * Typed or pasted text → the number it means. Spaces of every kind and a currency are ignored
 * ("1 250 000 FCFA" → 1250000). A whole-number field refuses a decimal mark ("1,5", "1.5") instead of
 * dropping it; "1.250.000" with groups of three after every mark is read as thousands.
 */
export function lireSaisieNombre(saisie: string, decimales: boolean): LectureNombre {
  let t = saisie.replace(MOINS, '-').trim().replace(DEVISE_FIN, '').replace(DEVISE_DEBUT, '').replace(ESPACES, '');
  if (t === '' || t === '-' || t === '.' || t === ',' || t === '-.' || t === '-,') return { valeur: '' };
  if (/^-?\d{1,3}([.,])\d{3}(\1\d{3})+$/.test(t)) t = t.replace(/[.,]/g, '');
  if (/^-?\d+$/.test(t)) return { valeur: Number(t) };
  if (/^-?(\d+[.,]\d*|[.,]\d+)$/.test(t)) {
    if (decimales) return { valeur: Number(t.replace(',', '.')) };
    return { motif: 'decimale', erreur: `Nombre entier attendu, sans virgule ni point (« ${texteCite(saisie)} »).` };
  }
  return { motif: 'illisible', erreur: `Chiffres uniquement (« ${texteCite(saisie)} » n'est pas un nombre).` };
}

/** Typed text → the number to store, or '' when it is empty or not a number this field takes. */
export function lireNombre(saisie: string, decimales: boolean): number | '' {
  const lu = lireSaisieNombre(saisie, decimales);
  return 'valeur' in lu ? lu.valeur : '';
}

/**
 * The form's check of a stored number value: undefined when it is a number (or empty), otherwise the
 * sentence naming the field. A refused entry stays in the values as typed, so the save is blocked here.
 */
export function erreurNombre(libelle: string, valeur: unknown, decimales = false): string | undefined {
  if (valeur === undefined || valeur === null || valeur === '') return undefined;
  if (typeof valeur === 'number') {
    return Number.isFinite(valeur) && (decimales || Number.isInteger(valeur))
      ? undefined
      : `Le champ « ${libelle} » attend un nombre entier, sans virgule ni point.`;
  }
  const lu = lireSaisieNombre(String(valeur), decimales);
  if (!('erreur' in lu)) return undefined;
  return lu.motif === 'decimale'
    ? `Le champ « ${libelle} » attend un nombre entier, sans virgule ni point (« ${texteCite(String(valeur))} »).`
    : `Le champ « ${libelle} » n'accepte que des chiffres (« ${texteCite(String(valeur))} »).`;
}

/** A caret position in the spaced display, as a position in the same text without its spaces. */
export function positionSansEspaces(affiche: string, position: number): number {
  return affiche.slice(0, position).replace(ESPACES, '').length;
}
