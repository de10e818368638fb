// A staff member's pay month by month. The record's own pay fields are the line of its `date_paie`
// month (gross = salary due, paid = "Payé / Avance"); each payment recorded since is a dated line of
// the record's `paiements`. An advance paid in one month is deducted from the next month's pay.
import { num, type Enregistrement } from '../../core/catalogue';
import { arrondiCentieme } from '../colonnesTelephone';
import { moisDeDate, type IndexMois } from '../mois';

export interface LignePaiement {
  id: string;
  date: string;
  montant: number;
  mode: string;
  avance: boolean;
  budgetId: string | null;
}

/** The payment lines of a record; anything malformed (a hand-edited file, an old peer) is left out. */
export function lignesPaiement(enr: Enregistrement): LignePaiement[] {
  const brutes = enr.paiements;
  if (!Array.isArray(brutes)) return [];
  const lignes: LignePaiement[] = [];
  for (const l of brutes) {
    if (!l || typeof l !== 'object') continue;
    const o = l as Record<string, unknown>;
    const montant = typeof o.montant === 'number' ? o.montant : Number.NaN;
    if (typeof o.date !== 'string' || moisDeDate(o.date) === null || !Number.isFinite(montant) || montant <= 0) continue;
    lignes.push({
      id: typeof o.id === 'string' ? o.id : '',
      date: o.date,
      montant,
      mode: typeof o.mode === 'string' ? o.mode : '',
      avance: o.avance === true,
      budgetId: typeof o.budget_id === 'string' ? o.budget_id : null,
    });
  }
  return lignes;
}

export interface MoisPaie {
  mois: IndexMois;
  brut: number;
  /** Advances paid the month before, taken off this month's pay. */
  avancesDeduites: number;
  paye: number;
  reste: number;
  /** Advances paid this month (deducted next month). */
  avancesVersees: number;
  /** The lines dated this month, advances included. */
  lignes: LignePaiement[];
}

/** Gross pay of the record's own month: its salary due, else quantity × monthly salary. */
export function brutDuMoisCourant(enr: Enregistrement): number {
  if (typeof enr.montant_total === 'number' && Number.isFinite(enr.montant_total)) return Math.max(0, enr.montant_total);
  return Math.max(0, num(enr.quantite) * num(enr.prix_unitaire));
}

/** Newest month first. */
export function historiquePaie(enr: Enregistrement): MoisPaie[] {
  const courant = moisDeDate(enr.date_paie);
  const lignes = lignesPaiement(enr);
  const parMois = new Map<IndexMois, MoisPaie>();
  const mois = (m: IndexMois): MoisPaie => {
    let p = parMois.get(m);
    if (!p) {
      p = { mois: m, brut: 0, avancesDeduites: 0, paye: 0, reste: 0, avancesVersees: 0, lignes: [] };
      parMois.set(m, p);
    }
    return p;
  };
  if (courant !== null) mois(courant).paye += num(enr.montant_verse);
  for (const l of lignes) {
    const m = moisDeDate(l.date)!;
    const p = mois(m);
    p.lignes.push(l);
    if (l.avance) {
      p.avancesVersees += l.montant;
      mois(m + 1).avancesDeduites += l.montant;
    } else p.paye += l.montant;
  }
  const salaire = Math.max(0, num(enr.prix_unitaire));
  const resultat = [...parMois.values()];
  for (const p of resultat) {
    p.brut = p.mois === courant ? brutDuMoisCourant(enr) : salaire;
    p.paye = arrondiCentieme(p.paye);
    p.avancesDeduites = arrondiCentieme(p.avancesDeduites);
    p.avancesVersees = arrondiCentieme(p.avancesVersees);
    p.reste = Math.max(0, arrondiCentieme(p.brut - p.avancesDeduites - p.paye));
  }
  return resultat.sort((a, b) => b.mois - a.mois);
}
