import { describe, expect, it } from 'vitest';
import { colonnesTelephone, libelleCourt, ligneTotaux } from './colonnesTelephone';
import { module } from './test/fixtures';

describe('phone columns', () => {
  it.each([
    // The heading rides under the code; a column that only showed it gives its room to the others.
    ['module1', 'designation', [['code_article', 'Code article', 'gauche'], ['statut', 'État du stock', 'centre']], false],
    ['module2', 'plat_principal', [['reference_menu', 'Réf. menu', 'gauche'], ['date_repas', 'Date', 'centre'], ['montant_total', 'Budget repas', 'droite']], true],
    ['module3', 'designation', [['reference_tache', 'Réf. tâche', 'gauche'], ['date_prevue', 'Date', 'centre'], ['statut', 'Statut', 'centre']], false],
    ['module4', 'nom_complet', [['code_agent', 'Code agent', 'gauche'], ['montant_total', 'Salaire dû', 'droite']], true],
    ['module5', 'designation', [['reference_mvt', 'Réf. facture', 'gauche'], ['date_mvt', 'Date', 'centre'], ['montant_mvt', 'Montant', 'droite']], true],
  ])('%s', (id, titre, attendu, avecTotal) => {
    const colonnes = colonnesTelephone(module(id));
    expect(colonnes[0].titre?.cle).toBe(titre);
    expect(colonnes.map((c) => [c.champ.cle, c.libelleCourt, c.alignement])).toEqual(attendu);
    expect(ligneTotaux(colonnes, [], 'FCFA') !== null).toBe(avecTotal);
  });
});

describe('short labels', () => {
  it.each([
    ['Statut paie', 'Statut'],
    ['Date limite', 'Date'],
    ['Montant versé (FCFA)', 'Montant'],
    ['prix de vente', 'Prix'],
    ['Solde à payer', 'Solde'],
    ['CATEGORIE', 'Cat.'],
    ['Catégorie foyer', 'Cat.'],
    ['Numéro de compteur', 'Réf.'],
    ['Facture N° 12', 'Réf.'],
    ['Numérotation', 'Numérotation'],
    ['Poste maison', 'Poste maison'],
    ['Rangement et notes', 'Rangement'],
    ['Nom [interne] complet', 'Nom complet'],
    ['Abc défghijklmnop', 'Abc défghijk'],
  ])('%j → %j', (libelle, attendu) => expect(libelleCourt(libelle)).toBe(attendu));
});

describe('totals row', () => {
  it('counts the records and sums money to the nearest hundredth', () => {
    const colonnes = colonnesTelephone(module('module2'));
    const lignes = [{ montant_total: 17500 }, { montant_total: '' }, { montant_total: 0.105 }, { montant_total: 10800.2 }];
    expect(ligneTotaux(colonnes, lignes, 'FCFA')).toEqual(['Total (4)', '', '28\u202f300 FCFA']);
    expect(ligneTotaux(colonnes, [], 'CDF')).toEqual(['Total (0)', '', '0 CDF']);
    // Thousands held together by narrow no-break spaces: a phone wraps before the currency, never inside the number.
    expect(ligneTotaux(colonnes, [{ montant_total: 3415000 }], 'FCFA')![2]).toBe('3\u202f415\u202f000 FCFA');
  });
});
