// Key figures above the list and the count under the module name. Both follow the search and the
// filter; sample records are set aside as soon as one real record is listed.
import { evaluerIndicateurs, type DefinitionModule, type Enregistrement } from '../core/catalogue';
import { formaterEntier, formaterMontant } from '../lib/montant';

export function estExemple(enr: Enregistrement): boolean {
  return enr.est_exemple === true;
}

export function seulementExemples(liste: readonly Enregistrement[]): boolean {
  return liste.length > 0 && liste.every(estExemple);
}

export interface CarteIndicateur {
  libelle: string;
  texte: string;
}

export function cartesIndicateurs(
  module: DefinitionModule,
  affichees: readonly Enregistrement[],
  devise: string,
): CarteIndicateur[] {
  const base = seulementExemples(affichees) ? [...affichees] : affichees.filter((e) => !estExemple(e));
  return evaluerIndicateurs(module, base).map((v) => ({
    libelle: v.libelle,
    texte: v.estMontant ? formaterMontant(v.valeur, devise) : formaterEntier(v.valeur),
  }));
}

/** "3 éléments (exemples) · Lecture seule". */
export function texteCompte(affichees: readonly Enregistrement[], peutEcrire: boolean): string {
  const n = affichees.length;
  let texte = `${n} ${n <= 1 ? 'élément' : 'éléments'}`;
  if (seulementExemples(affichees)) texte += ' (exemples)';
  if (!peutEcrire) texte += ' · Lecture seule';
  return texte;
}
