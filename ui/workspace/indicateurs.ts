// Key figures above the list and the count under the module name. Both follow the search and the
// filter; sample records are set aside as soon as one real record is listed.
import { evaluerCondition, evaluerIndicateurs, type DefinitionModule, type Enregistrement } from '../core/catalogue';
import regleJour from '../../catalogue/aujourdhui.json';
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
  /** The records the figure counts, for a figure that opens them (the stock alert). */
  comptes?: Enregistrement[];
}

/** The stock alert (the same indicator the dashboard's "À acheter" reads) opens the records it counts. */
function ouvrable(module: DefinitionModule, libelle: string): boolean {
  return module.id === regleJour.alerte_stock.module && libelle === regleJour.alerte_stock.indicateur;
}

export function cartesIndicateurs(
  module: DefinitionModule,
  affichees: readonly Enregistrement[],
  devise: string,
): CarteIndicateur[] {
  const base = seulementExemples(affichees) ? [...affichees] : affichees.filter((e) => !estExemple(e));
  return evaluerIndicateurs(module, base).map((v, i) => {
    const carte: CarteIndicateur = {
      libelle: v.libelle,
      texte: v.estMontant ? formaterMontant(v.valeur, devise) : formaterEntier(v.valeur),
    };
    const filtre = module.indicateurs[i].formule.filtre;
    if (ouvrable(module, v.libelle) && filtre) carte.comptes = base.filter((e) => evaluerCondition(filtre, e));
    return carte;
  });
}

/** "3 éléments (exemples) · Lecture seule". */
export function texteCompte(affichees: readonly Enregistrement[], peutEcrire: boolean): string {
  const n = affichees.length;
  let texte = `${n} ${n <= 1 ? 'élément' : 'éléments'}`;
  if (seulementExemples(affichees)) texte += ' (exemples)';
  if (!peutEcrire) texte += ' · Lecture seule';
  return texte;
}
