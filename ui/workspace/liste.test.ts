import { describe, expect, it } from 'vitest';
import type { Enregistrement } from '../core/catalogue';
import { listeAffichee, preparerEntrees, TOUS } from './liste';
import { normaliserRequete } from './recherche';
import { triApresClic, type Tri } from './tri';
import { module } from './test/fixtures';

const provisions = module('module1');
const sansTri: Tri = { colonne: '', sens: 'asc' };

function ids(liste: Enregistrement[]) {
  return liste.map((e) => e.id);
}

const stocks: Enregistrement[] = [
  { id: 'a1b2c3', designation: 'Riz parfumé', categorie: 'Céréales & Féculents', quantite_stock: 10, statut: 'Disponible', date_achat: '01/01/2026', modifie_le: '2026-01-03T00:00:00.000Z' },
  { id: 'd4e5f6', designation: 'huile', categorie: 'Huiles & Condiments', quantite_stock: 2, statut: 'Stock bas', date_achat: '31/12/2025' },
  { id: 'g7h8i9', designation: 'Éponges', categorie: 'Hygiène & Lessive', quantite_stock: 100, statut: 'Stock bas', date_achat: '' },
  { id: 'j0k1l2', designation: 'Zeste', categorie: 'Fruits & Légumes', quantite_stock: '', statut: 'Épuisé', date_achat: '15/06/2025', est_exemple: true },
];

describe('search', () => {
  it.each([
    ['  CÉRÉ ', 'cere'],
    ['Épuisé', 'epuise'],
    ['', ''],
  ])('normalises %j', (requete, attendu) => expect(normaliserRequete(requete)).toBe(attendu));

  it.each([
    ['cereales', ['a1b2c3']],
    ['CÉRÉALES & féc', ['a1b2c3']],
    ['e5f', ['d4e5f6']], // part of the id
    ['2026-01-03', ['a1b2c3']], // a system field
    ['true', ['j0k1l2']], // est_exemple, as text
    ['stock bas', ['d4e5f6', 'g7h8i9']],
    ['   ', ['a1b2c3', 'd4e5f6', 'g7h8i9', 'j0k1l2']],
    ['introuvable', []],
  ])('%j finds %j', (recherche, attendu) => {
    expect(ids(listeAffichee(provisions, preparerEntrees(stocks), { recherche, filtreStatut: TOUS, tri: sansTri }))).toEqual(attendu);
  });
});

describe('search as the screens show amounts and dates', () => {
  const mouvements: Enregistrement[] = [
    { id: 'm1', designation: 'Facture eau', montant_mvt: 45000, date_mvt: '30/11/2026' },
    { id: 'm2', designation: 'Électricité', montant_mvt: 1250000, date_mvt: '02/12/2026' },
    { id: 'm3', designation: 'Avance', montant_mvt: -1500, date_mvt: '14/12/2025' },
    { id: 'm4', designation: 'Lot 12 345 sacs', montant_mvt: 45, date_mvt: '' },
    { id: 'm5', designation: 'Gaz', montant_mvt: 4500.6, date_mvt: '' },
  ];
  it.each([
    ['45000', ['m1']],
    ['45 000', ['m1']],
    ['45\u00a0000', ['m1']],
    ['45\u202f000', ['m1']],
    ['45 000 FCFA', ['m1']],
    ['45\u202f000\u00a0FCFA', ['m1']],
    ['45000fcfa', ['m1']],
    ['1 250 000', ['m2']],
    ['1\u202f250\u202f000 FCFA', ['m2']],
    ['250 000', ['m2']],
    ['-1 500', ['m3']],
    ['4 501', ['m5']], // 4500.6 is shown as 4 501
    ['12 345', ['m4']], // a number inside a text, spaced the same way
    ['12345', ['m4']],
    ['30/11/2026', ['m1']],
    ['30/11/26', ['m1']], // the short date of the phone list
    ['14/12/25', ['m3']],
    ['45 00', []], // not a thousands group: compared as typed
    ['FCFA', []],
  ])('%j finds %j', (recherche, attendu) => {
    const module5 = module('module5');
    expect(ids(listeAffichee(module5, preparerEntrees(mouvements), { recherche, filtreStatut: TOUS, tri: sansTri }))).toEqual(attendu);
  });
});

describe('status filter', () => {
  it.each([
    [TOUS, ['a1b2c3', 'd4e5f6', 'g7h8i9', 'j0k1l2']],
    ['Stock bas', ['d4e5f6', 'g7h8i9']],
    ['À racheter', []],
  ])('%j keeps %j, combined with the search', (filtreStatut, attendu) => {
    const entrees = preparerEntrees(stocks);
    expect(ids(listeAffichee(provisions, entrees, { recherche: '', filtreStatut, tri: sansTri }))).toEqual(attendu);
    expect(ids(listeAffichee(provisions, entrees, { recherche: 'huile', filtreStatut, tri: sansTri }))).toEqual(
      attendu.filter((id) => id === 'd4e5f6'),
    );
  });
});

describe('sort', () => {
  it.each<[string, 'asc' | 'desc', string[]]>([
    // whole numbers, the empty value counting as 0
    ['quantite_stock', 'asc', ['j0k1l2', 'd4e5f6', 'a1b2c3', 'g7h8i9']],
    ['quantite_stock', 'desc', ['g7h8i9', 'a1b2c3', 'd4e5f6', 'j0k1l2']],
    // DD/MM/YYYY in calendar order, the empty date first
    ['date_achat', 'asc', ['g7h8i9', 'j0k1l2', 'd4e5f6', 'a1b2c3']],
    // French collation: accents and case do not push "Éponges" or "huile" to the end
    ['designation', 'asc', ['g7h8i9', 'd4e5f6', 'a1b2c3', 'j0k1l2']],
    ['designation', 'desc', ['j0k1l2', 'a1b2c3', 'd4e5f6', 'g7h8i9']],
  ])('%s %s', (colonne, sens, attendu) => {
    expect(ids(listeAffichee(provisions, preparerEntrees(stocks), { recherche: '', filtreStatut: TOUS, tri: { colonne, sens } }))).toEqual(attendu);
  });

  it('sorts money and computed money as numbers', () => {
    const liste = [{ id: 'x', valeur_stock: 9000 }, { id: 'y', valeur_stock: 35000 }, { id: 'z', valeur_stock: '' }];
    const tri: Tri = { colonne: 'valeur_stock', sens: 'asc' };
    expect(ids(listeAffichee(provisions, preparerEntrees(liste), { recherche: '', filtreStatut: TOUS, tri }))).toEqual(['z', 'x', 'y']);
  });

  it.each<['asc' | 'desc']>([['asc'], ['desc']])('keeps the load order between equal values (%s)', (sens) => {
    const liste = ['p', 'q', 'r', 's'].map((id, i) => ({ id, statut: i % 2 ? 'Disponible' : 'Épuisé' }));
    const resultat = ids(listeAffichee(provisions, preparerEntrees(liste), { recherche: '', filtreStatut: TOUS, tri: { colonne: 'statut', sens } }));
    expect(resultat).toEqual(sens === 'asc' ? ['q', 's', 'p', 'r'] : ['p', 'r', 'q', 's']);
  });

  it('flips the sorted column and sorts another one ascending', () => {
    const premier = triApresClic({ colonne: 'date_achat', sens: 'desc' }, 'designation');
    expect(premier).toEqual({ colonne: 'designation', sens: 'asc' });
    const second = triApresClic(premier, 'designation');
    expect(second).toEqual({ colonne: 'designation', sens: 'desc' });
    expect(triApresClic(second, 'designation')).toEqual(premier);
  });
});
