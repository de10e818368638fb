// The budget of one month: income, spending already paid and still to pay, the net, the totals per
// category, and the net of the twelve months that end with it. One pass over the records each.
import { num, type Enregistrement } from '../../core/catalogue';
import { arrondiCentieme } from '../colonnesTelephone';
import { moisDeDate, type IndexMois } from '../mois';
import { estEntree } from '../solde';

/** Spending with one of these statuses is not paid yet. */
export const STATUTS_A_PAYER: readonly string[] = ['À payer', 'En attente'];
export const CLE_CATEGORIE = 'categorie_foyer';
export const SANS_CATEGORIE = 'Sans poste';

export interface TotauxCategorie {
  categorie: string;
  entrees: number;
  payees: number;
  aPayer: number;
}

export interface BilanMois {
  nombre: number;
  entrees: number;
  payees: number;
  aPayer: number;
  /** Income minus all spending, paid or not. */
  solde: number;
  /** Spending first, largest first; then income only categories, largest first. */
  categories: TotauxCategorie[];
}

export const sortiesDe = (c: TotauxCategorie): number => c.payees + c.aPayer;
export const soldeDe = (c: TotauxCategorie): number => arrondiCentieme(c.entrees - c.payees - c.aPayer);

export function bilanMois(enregistrements: readonly Enregistrement[]): BilanMois {
  const parCategorie = new Map<string, TotauxCategorie>();
  let entrees = 0;
  let payees = 0;
  let aPayer = 0;
  for (const enr of enregistrements) {
    const nom = typeof enr[CLE_CATEGORIE] === 'string' && (enr[CLE_CATEGORIE] as string).trim() !== ''
      ? (enr[CLE_CATEGORIE] as string).trim()
      : SANS_CATEGORIE;
    let c = parCategorie.get(nom);
    if (!c) {
      c = { categorie: nom, entrees: 0, payees: 0, aPayer: 0 };
      parCategorie.set(nom, c);
    }
    const m = num(enr.montant_mvt);
    if (estEntree(enr)) {
      c.entrees += m;
      entrees += m;
    } else if (STATUTS_A_PAYER.includes(String(enr.statut ?? '').trim())) {
      c.aPayer += m;
      aPayer += m;
    } else {
      c.payees += m;
      payees += m;
    }
  }
  const categories = [...parCategorie.values()].map((c) => ({
    categorie: c.categorie, entrees: arrondiCentieme(c.entrees), payees: arrondiCentieme(c.payees), aPayer: arrondiCentieme(c.aPayer),
  }));
  categories.sort((a, b) => sortiesDe(b) - sortiesDe(a) || b.entrees - a.entrees || a.categorie.localeCompare(b.categorie, 'fr'));
  return {
    nombre: enregistrements.length,
    entrees: arrondiCentieme(entrees),
    payees: arrondiCentieme(payees),
    aPayer: arrondiCentieme(aPayer),
    solde: arrondiCentieme(entrees - payees - aPayer),
    categories,
  };
}

export interface SoldeMensuel {
  mois: IndexMois;
  solde: number;
  nombre: number;
}

/** The net of each of the twelve months ending with `dernier`, oldest first. */
export function soldes12Mois(enregistrements: readonly Enregistrement[], dernier: IndexMois, cleDate = 'date_mvt'): SoldeMensuel[] {
  const premier = dernier - 11;
  const soldes = new Float64Array(12);
  const nombres = new Uint32Array(12);
  for (const enr of enregistrements) {
    const m = moisDeDate(enr[cleDate]);
    if (m === null || m < premier || m > dernier) continue;
    const montant = num(enr.montant_mvt);
    soldes[m - premier] += estEntree(enr) ? montant : -montant;
    nombres[m - premier]++;
  }
  return Array.from({ length: 12 }, (_, i) => ({ mois: premier + i, solde: arrondiCentieme(soldes[i]), nombre: nombres[i] }));
}
