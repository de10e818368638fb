// Column widths of an A4 list document from its content: a date, a code, an amount or a short choice
// is as wide as its longest value and never breaks; long texts share the rest and wrap.

/** Width of a text in Roboto, in points: a close estimate per glyph class (no font at hand in a worker). */
export function largeurTextePt(texte: string, taille: number, gras = false): number {
  let em = 0;
  for (const c of texte) {
    if (/[0-9]/.test(c)) em += 0.562;
    else if (c === ' ' || c === '\u00a0' || c === '\u202f') em += 0.25;
    else if (/[.,:;'!|il]/.test(c)) em += 0.26;
    else if (/[-/()fjrt]/.test(c)) em += 0.36;
    else if (/[mwMW@%]/.test(c)) em += 0.86;
    else if (c !== c.toLowerCase()) em += 0.66;
    else em += 0.53;
  }
  return em * taille * (gras ? 1.05 : 1);
}

/** Whole columns never take more than this share of the line: the long texts keep room to wrap. */
const PART_MAX_ENTIERES = 0.78;

/**
 * Point widths for the whole columns and "*" for the others; undefined when no column is marked whole
 * or none is left to take the rest (every column then shares the line equally, as before).
 */
export function largeursSelonContenu(
  entetes: readonly string[],
  lignes: readonly (readonly string[])[],
  totaux: readonly string[] | undefined,
  entieres: readonly boolean[] | undefined,
  options: { taille: number; paddingH: number; largeurUtile: number },
): (number | string)[] | undefined {
  if (!entieres || entieres.length !== entetes.length) return undefined;
  if (!entieres.some(Boolean) || entieres.every(Boolean)) return undefined;
  const { taille, paddingH, largeurUtile } = options;
  const marge = 2 * paddingH + 2;
  const largeurs = entetes.map((entete, i) => {
    if (!entieres[i]) return 0;
    // A header may wrap between its words; a value never.
    let max = Math.max(0, ...entete.split(/\s+/).map((mot) => largeurTextePt(mot, taille, true)));
    for (const ligne of lignes) max = Math.max(max, largeurTextePt(ligne[i] ?? '', taille));
    if (totaux) max = Math.max(max, largeurTextePt(totaux[i] ?? '', taille, true));
    return Math.ceil(max + marge);
  });
  const somme = largeurs.reduce((s, l) => s + l, 0);
  const facteur = Math.min(1, (largeurUtile * PART_MAX_ENTIERES) / Math.max(1, somme));
  return largeurs.map((l, i) => (entieres[i] ? Math.floor(l * facteur) : '*'));
}
