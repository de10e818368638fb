// What a save does to a record, as the core does it on every save (core/fiches/regles_fiches.cpp): a
// provision's status follows its quantity unless the user chose another, a menu's day follows its date.
// The form applies the same so that the user sees what will be stored; both sides pass
// catalogue/vecteurs_regles_fiches.json, and the texts stand once in catalogue/regles.json.
import regles from '../../catalogue/regles.json';
import { num, trouverModuleParTable, type Enregistrement } from './catalogue';

const R = regles.fiches;

function vide(v: unknown): boolean {
  return v === undefined || v === null || (typeof v === 'string' && v.trim() === '');
}

/** The status a provision takes from its quantity; '' when the user's own status is kept or there is no quantity. */
export function statutStock(enr: Enregistrement): string {
  if (vide(enr.quantite_stock)) return '';
  const statut = enr.statut;
  if (statut !== undefined && statut !== null && typeof statut !== 'string') return '';
  if (!(R.statuts_stock_automatiques as string[]).includes((statut as string | undefined) ?? '')) return '';
  const quantite = num(enr.quantite_stock);
  if (quantite <= 0) return R.stock_epuise;
  if (quantite <= num(enr.seuil_alerte)) return R.stock_bas;
  return R.stock_disponible;
}

const JOURS = trouverModuleParTable('menus_repas')?.champs.find((c) => c.cle === 'jour_semaine')?.options ?? [];

/** "Lundi".."Dimanche" for a valid DD/MM/YYYY `date_repas` (years 1900 to 2100, as the date check), else ''. */
export function jourSemaine(enr: Enregistrement): string {
  const m = typeof enr.date_repas === 'string' ? /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(enr.date_repas) : null;
  if (!m) return '';
  const [jour, mois, annee] = [Number(m[1]), Number(m[2]), Number(m[3])];
  if (annee < 1900 || annee > 2100 || mois < 1 || mois > 12) return '';
  const d = new Date(Date.UTC(annee, mois - 1, jour));
  if (d.getUTCDate() !== jour || d.getUTCMonth() !== mois - 1) return '';
  return JOURS[(d.getUTCDay() + 6) % 7] ?? '';
}

/** The record with the rules of its table applied (a new object; the one given is left as it is). */
export function appliquerRegles(table: string, enr: Enregistrement): Enregistrement {
  if (table === 'provisions_stocks') {
    const statut = statutStock(enr);
    return statut ? { ...enr, statut } : enr;
  }
  if (table === 'menus_repas') {
    const jour = jourSemaine(enr);
    return jour ? { ...enr, jour_semaine: jour } : enr;
  }
  return enr;
}
