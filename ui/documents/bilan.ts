// The A4 "Bilan du mois" of the budget: one row per category (income, spending paid and still to pay,
// net, share of the month's spending), the month's totals, and the net of the twelve months.
import type { ProfilStructure } from '../lib/montant';
import { formaterMontant } from '../lib/montant';
import { libelleMois, libelleMoisCourt, type IndexMois } from '../workspace/mois';
import { soldeDe, sortiesDe, type BilanMois, type SoldeMensuel } from '../workspace/budget/bilan';
import { dateDuJour } from './requete';
import type { RequeteDocument } from './types';

export const TITRE_BILAN = 'Bilan du mois';

const signe = (n: number, devise: string) => `${n > 0 ? '+' : ''}${formaterMontant(n, devise)}`;
const part = (n: number, total: number) => (total > 0 ? `${Math.round((n / total) * 100)} %` : '—');

export function requeteBilanMois(
  bilan: BilanMois,
  mois: IndexMois,
  soldes: readonly SoldeMensuel[],
  structure: ProfilStructure,
  maintenant?: Date,
): RequeteDocument {
  const d = structure.devise;
  const sorties = bilan.payees + bilan.aPayer;
  const lignes = bilan.categories.map((c) => [
    c.categorie,
    formaterMontant(c.entrees, d),
    formaterMontant(c.payees, d),
    formaterMontant(c.aPayer, d),
    signe(soldeDe(c), d),
    part(sortiesDe(c), sorties),
  ]);
  // The twelve months' net under the categories, in the net column.
  for (const s of soldes) lignes.push([`Solde de ${libelleMoisCourt(s.mois)}`, '', '', '', signe(s.solde, d), '']);
  return {
    titre: `${TITRE_BILAN} — ${libelleMois(mois)}`,
    dateDocument: dateDuJour(maintenant),
    structure,
    entetes: ['Poste', 'Entrées', 'Dépenses payées', 'Dépenses à payer', 'Solde', 'Part des dépenses'],
    lignes,
    ligneTotaux: [
      `TOTAL (${bilan.nombre})`,
      formaterMontant(bilan.entrees, d),
      formaterMontant(bilan.payees, d),
      formaterMontant(bilan.aPayer, d),
      `Solde ${signe(bilan.solde, d)}`,
      sorties > 0 ? '100 %' : '—',
    ],
    alignements: ['left', 'right', 'right', 'right', 'right', 'right'],
    largeursColonnes: ['26%', '15%', '16%', '16%', '16%', '11%'],
    signable: true,
    orientation: 'portrait',
  };
}

export const nomFichierBilan = (mois: IndexMois, instantMs: number = Date.now()): string =>
  `bilan-du-mois-${Math.floor(mois / 12)}-${String((mois % 12) + 1).padStart(2, '0')}-${instantMs}.pdf`;
