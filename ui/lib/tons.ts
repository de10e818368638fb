// Status badge tones, declared once: lists, detail views and phones all read this table. A status the
// table does not name (another module, a value brought by a CSV file) falls back to the words it holds.
import type { Enregistrement } from '../core/catalogue';

export type Ton = 'vert' | 'orange' | 'rouge' | 'gris' | 'bleu';

export const TEINTES_TON: Record<Ton, string> = {
  vert: '#15803D',
  orange: '#B45309',
  rouge: '#DC2626',
  gris: '#6B7280',
  bleu: '#2563EB',
};

/** The statuses of the household modules and the tone each one shows. */
export const TONS_STATUT: Readonly<Record<string, Ton>> = {
  Payé: 'vert',
  Validé: 'vert',
  Terminé: 'vert',
  'À payer': 'orange',
  'En attente': 'orange',
  'Stock bas': 'orange',
  Planifié: 'orange',
  'En cours': 'orange',
  Épuisé: 'rouge',
  'En retard': 'rouge',
  Annulée: 'rouge',
};

/** The shown status of a bill left unpaid after its due date; the stored status stays "À payer". */
export const STATUT_EN_RETARD = 'En retard';
export const STATUT_A_PAYER = 'À payer';

// Checked in order: "impayé" must not read as paid, "à payer" neither.
const REGLES: [Ton, string[]][] = [
  ['rouge', ['impay', 'épuis', 'epuis', 'rupture']],
  ['orange', ['à payer', 'a payer', 'attent', 'cours', 'bas', 'planif', 'garage', 'suivi']],
  ['vert', ['payé', 'payee', 'valid', 'term', 'actif', 'service', 'confirm']],
  ['rouge', ['annul', 'rejet', 'retard', 'suspend']],
  ['gris', ['archiv']],
];

export function tonStatut(statut: string): Ton {
  const texte = statut.trim();
  const connu = TONS_STATUT[texte];
  if (connu) return connu;
  const bas = texte.toLowerCase();
  for (const [ton, mots] of REGLES) if (mots.some((m) => bas.includes(m))) return ton;
  return 'bleu';
}

/** DD/MM/YYYY → a number that orders dates (YYYYMMDD), or null for anything else. */
export function jourOrdonne(valeur: unknown): number | null {
  if (typeof valeur !== 'string') return null;
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(valeur.trim());
  if (!m) return null;
  return Number(m[3]) * 10000 + Number(m[2]) * 100 + Number(m[1]);
}

const aujourdhuiOrdonne = (maintenant: Date) =>
  maintenant.getFullYear() * 10000 + (maintenant.getMonth() + 1) * 100 + maintenant.getDate();

export interface BadgeAffiche {
  texte: string;
  ton: Ton;
}

/**
 * What the badge shows for a record's status: a bill still "À payer" the day after its
 * `date_echeance` reads "En retard" in red.
 */
export function badgeStatut(statut: string, enr?: Enregistrement, maintenant: Date = new Date()): BadgeAffiche {
  if (statut.trim() === STATUT_A_PAYER && enr) {
    const echeance = jourOrdonne(enr.date_echeance);
    if (echeance !== null && echeance < aujourdhuiOrdonne(maintenant)) return { texte: STATUT_EN_RETARD, ton: 'rouge' };
  }
  return { texte: statut, ton: tonStatut(statut) };
}
