import { describe, expect, it } from 'vitest';
import { CATALOGUE, type Enregistrement } from '../core/catalogue';
import { assemblerRequete } from '../documents/requete';
import { structureParDefaut } from '../lib/montant';
import { colonnesTelephone } from './colonnesTelephone';
import { calculerSolde, lignesPiedTelephone, regleSolde } from './solde';

const module = (id: string) => CATALOGUE.find((m) => m.id === id)!;
const budget = module('module5');
const mvt = (type_mouvement: string, montant_mvt: unknown, extra: Enregistrement = {}): Enregistrement => ({
  id: `${type_mouvement}-${String(montant_mvt)}`, reference_mvt: 'CAI-1', date_mvt: '05/12/2026', type_mouvement,
  categorie_foyer: 'Eau / LCDE', designation: 'x', montant_mvt, statut: 'Payé', ...extra,
});
// The household of the report: 2 500 000 in, 915 000 out.
const foyer = [
  mvt('Entrée', 2000000), mvt('Entrée', '500000'), mvt('Sortie', 600000), mvt('Sortie', 180000),
  mvt('Sortie', 90000, { statut: 'En attente' }), mvt('Sortie', 45000, { statut: 'À payer' }),
];

describe('signed totals of budget movements', () => {
  it.each([
    ['the household of six', foyer, 2500000, 915000, 1585000],
    ['spending only', [mvt('Sortie', 1000)], 0, 1000, -1000],
    ['income written in capitals or without accent', [mvt('ENTRÉE', 10), mvt('Entree', 5)], 15, 0, 15],
    ['unreadable amounts count 0', [mvt('Entrée', 'abc'), mvt('Sortie', '')], 0, 0, 0],
    ['decimals without binary noise', [mvt('Entrée', 0.1), mvt('Entrée', 0.2), mvt('Sortie', 0.3)], 0.3, 0.3, 0],
    ['nothing', [], 0, 0, 0],
  ])('%s', (_cas, lignes, entrees, sorties, solde) => {
    const s = calculerSolde(lignes, regleSolde(budget)!);
    expect([s.entrees, s.sorties, s.solde]).toEqual([entrees, sorties, solde]);
  });

  it('gives the phone footer income, spending and the net instead of their sum', () => {
    const pied = lignesPiedTelephone(colonnesTelephone(budget), foyer, 'CDF', regleSolde(budget));
    expect(pied).toEqual([
      ['Entrées (2)', '', '+2 500 000 CDF'],
      ['Sorties (4)', '', '-915 000 CDF'],
      ['Solde (6)', '', '+1 585 000 CDF'],
    ]);
  });

  it.each(['module2', 'module4'])('keeps the plain sum of %s', (id) => {
    const m = module(id);
    expect(regleSolde(m)).toBeNull();
    const lignes = [{ id: 'a', montant_total: 100, quantite: 1, prix_unitaire: 100 }, { id: 'b', montant_total: 50 }];
    const colonnes = colonnesTelephone(m);
    // The sum sits under the amount, the last column (Personnel shows its name under the code).
    expect(lignesPiedTelephone(colonnes, lignes, 'FCFA', regleSolde(m))).toEqual([
      ['Total (2)', ...Array(colonnes.length - 2).fill(''), '150 FCFA'],
    ]);
  });

  it.each([
    ['portrait', ['TOTAL (6)', '', '', '', 'Entrées +2 500 000 CDF · Sorties -915 000 CDF', 'Solde +1 585 000 CDF']],
  ] as const)('names the net in the TOTAL row of a %s list document', (orientation, attendu) => {
    const requete = assemblerRequete({
      module: budget, structure: { ...structureParDefaut(), devise: 'CDF' }, enregistrements: foyer, titre: 'État',
      orientation, type: 'liste',
    });
    expect(requete.ligneTotaux).toEqual(attendu);
  });

  it('puts the net under the amount in landscape, where more columns follow it', () => {
    const requete = assemblerRequete({
      module: budget, structure: structureParDefaut(), enregistrements: foyer.slice(2, 4), titre: 'État',
      orientation: 'landscape', type: 'liste',
    });
    const i = requete.entetes.indexOf('Montant');
    expect(requete.ligneTotaux![i]).toBe('Solde -780 000 FCFA');
    expect(requete.ligneTotaux![i - 1]).toBe('Entrées +0 FCFA · Sorties -780 000 FCFA');
  });

  it('leaves the sums of other modules\' documents alone', () => {
    const requete = assemblerRequete({
      module: module('module4'), structure: structureParDefaut(), titre: 'État', orientation: 'portrait', type: 'liste',
      enregistrements: [{ id: 'a', montant_total: 100, reste_a_payer: 10 }, { id: 'b', montant_total: 50, reste_a_payer: 5 }],
    });
    expect(requete.ligneTotaux).toEqual(['TOTAL (2)', '', '', '', '150 FCFA', '15 FCFA']);
  });
});
