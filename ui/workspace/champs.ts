// How a module's fields and values are read for display: money fields, status field, cell texts.
// The display key and the field labels are the form's (formulaire/presentation.ts), shared as they are.
import type { DefinitionChamp, DefinitionModule } from '../core/catalogue';
import { formaterMontant } from '../lib/montant';

/** Any stored value as text: absent values read as the empty text. */
export function enTexte(valeur: unknown): string {
  if (typeof valeur === 'string') return valeur;
  if (valeur === null || valeur === undefined) return '';
  if (typeof valeur === 'number' || typeof valeur === 'boolean') return String(valeur);
  try {
    return JSON.stringify(valeur) ?? '';
  } catch {
    return '';
  }
}

const MOTS_MONTANT_AFFICHAGE = ['total', 'reste', 'valeur', 'montant', 'cout', 'recette'];

/** Shown as an amount with the currency. */
export function estChampMontant(champ: DefinitionChamp): boolean {
  if (champ.type === 'montant') return true;
  return champ.type === 'calcule' && MOTS_MONTANT_AFFICHAGE.some((mot) => champ.cle.includes(mot));
}

const MOTS_MONTANT_TELEPHONE = ['montant', 'solde', 'total', 'verse', 'attendu', 'arriere', 'avance', 'cout', 'prix', 'part_'];

/** Money as the phone table understands it: the column it keeps and totals. */
export function estMontantTelephone(champ: DefinitionChamp): boolean {
  if (champ.type === 'montant') return true;
  if (champ.type !== 'calcule') return false;
  if (champ.cle.includes('moyenne') || champ.cle.includes('pct')) return false;
  return MOTS_MONTANT_TELEPHONE.some((mot) => champ.cle.includes(mot));
}

/** Sorted as numbers rather than text. */
export function estChampNumerique(champ: DefinitionChamp): boolean {
  return champ.type === 'entier' || estChampMontant(champ);
}

export function champStatut(module: DefinitionModule): DefinitionChamp | undefined {
  return module.champs.find((c) => c.type === 'statut');
}

export function trouverChamp(module: DefinitionModule, cle: string): DefinitionChamp | undefined {
  return module.champs.find((c) => c.cle === cle);
}

/** The text of a cell: amounts with the currency, everything else as stored. */
export function texteValeur(champ: DefinitionChamp | undefined, valeur: unknown, devise: string): string {
  if (champ && estChampMontant(champ)) {
    if (valeur === undefined || valeur === null || enTexte(valeur).trim() === '') return '';
    return formaterMontant(valeur, devise);
  }
  return enTexte(valeur);
}
