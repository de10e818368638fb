import { describe, expect, it } from 'vitest';
import { indexMois, libelleMois } from '../mois';
import { historiquePaie, lignesPaiement } from './historique';

const nov = indexMois(2026, 11);
const base = {
  id: 'p', nom_complet: 'Prisca Mabiala', date_paie: '28/11/2026', quantite: 1, prix_unitaire: 95000,
  montant_total: 95000, montant_verse: 65000,
};
const ligne = (date: string, montant: number, avance = false) => ({ id: `${date}-${montant}`, date, montant, mode: 'Wave', avance, budget_id: null });

describe('pay history', () => {
  it('reads an existing record without lines as the line of its date_paie month', () => {
    expect(historiquePaie(base)).toEqual([
      { mois: nov, brut: 95000, avancesDeduites: 0, paye: 65000, reste: 30000, avancesVersees: 0, lignes: [] },
    ]);
  });

  it('deducts an advance from the next month, across the year end', () => {
    const h = historiquePaie({
      ...base,
      paiements: [ligne('30/11/2026', 30000), ligne('14/12/2026', 20000, true), ligne('31/12/2026', 95000), ligne('05/01/2027', 75000)],
    });
    expect(h.map((m) => [libelleMois(m.mois), m.brut, m.avancesDeduites, m.paye, m.reste, m.avancesVersees])).toEqual([
      ['Janvier 2027', 95000, 20000, 75000, 0, 0],
      ['Décembre 2026', 95000, 0, 95000, 0, 20000],
      ['Novembre 2026', 95000, 0, 95000, 0, 0],
    ]);
  });

  it('shows the month an advance is deducted from even before it is paid', () => {
    const h = historiquePaie({ ...base, paiements: [ligne('20/12/2026', 30000, true)] });
    expect(h[0]).toMatchObject({ mois: indexMois(2027, 1), brut: 95000, avancesDeduites: 30000, paye: 0, reste: 65000 });
  });

  it.each([
    ['not a list', 'x'],
    ['lines of the wrong shape', [null, 3, { date: '31/02/2026', montant: 5 }, { date: '01/12/2026', montant: -5 }, { date: '01/12/2026', montant: '5' }]],
  ])('leaves out %s', (_cas, paiements) => {
    expect(lignesPaiement({ id: 'x', paiements })).toEqual([]);
  });
});
