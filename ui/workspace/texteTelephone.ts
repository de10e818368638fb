// Cell texts of the phone list, made to be read whole in a narrow column: an amount keeps its digits
// together and may put its currency on a second line; a date drops the century but keeps the year.
import type { DefinitionChamp } from '../core/catalogue';
import { formaterEntier } from '../lib/montant';
import { enTexte, estChampMontant, texteValeur } from './champs';

/** Narrow no-break space, the French thousands separator: a line never breaks inside a number. */
export const ESPACE_FINE = '\u202f';

/** 3415000 → "3 415 000 FCFA" with the digits held together; the line may break before the currency only. */
export function montantTelephone(valeur: unknown, devise: string): string {
  return `${formaterEntier(valeur).replace(/ /g, ESPACE_FINE)} ${devise}`;
}

/** "30/11/2026" → "30/11/26"; any other text as it is. */
export function dateCourte(texte: string): string {
  const m = /^(\d{2}\/\d{2}\/)\d{2}(\d{2})$/.exec(texte.trim());
  return m ? m[1] + m[2] : texte;
}

export function texteTelephone(champ: DefinitionChamp | undefined, valeur: unknown, devise: string): string {
  if (champ && estChampMontant(champ)) {
    if (valeur === undefined || valeur === null || enTexte(valeur).trim() === '') return '';
    return montantTelephone(valeur, devise);
  }
  if (champ?.type === 'date') return dateCourte(enTexte(valeur));
  return texteValeur(champ, valeur, devise);
}
