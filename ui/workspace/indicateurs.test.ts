import { describe, expect, it } from 'vitest';
import { recalculer, type Enregistrement } from '../core/catalogue';
import { cartesIndicateurs, texteCompte } from './indicateurs';
import { module } from './test/fixtures';

const provisions = module('module1');
const exemples: Enregistrement[] = provisions.exemples.map((e, i) => ({ ...recalculer(provisions, e), id: `ex-module1-${i + 1}`, est_exemple: true }));
const reelle: Enregistrement = recalculer(provisions, { id: 'r1', quantite_stock: 3, seuil_alerte: 1, prix_unitaire: 1000, statut: 'Disponible', est_exemple: false });

describe('indicators', () => {
  it('count the samples while only samples are listed, then the real records only', () => {
    expect(cartesIndicateurs(provisions, exemples, 'FCFA').map(({ libelle, texte }) => ({ libelle, texte }))).toEqual([
      { libelle: 'Valeur totale du stock', texte: '58 500 FCFA' },
      { libelle: 'Articles en alerte stock', texte: '1' },
      { libelle: 'Provisions (Disponible)', texte: '2' },
      { libelle: 'Total provisions', texte: '3' },
    ]);
    expect(cartesIndicateurs(provisions, [...exemples, reelle], 'FCFA').map((c) => c.texte)).toEqual(['3 000 FCFA', '0', '1', '1']);
    expect(cartesIndicateurs(provisions, [], 'FCFA').map((c) => c.texte)).toEqual(['0 FCFA', '0', '0', '0']);
  });
});

describe('the stock alert opens what it counts', () => {
  it('holds exactly the records counted, samples set aside once a real record is listed', () => {
    const reelleBasse: Enregistrement = { ...reelle, id: 'r2', quantite_stock: 0 };
    const ids = (liste: Enregistrement[]) =>
      cartesIndicateurs(provisions, liste, 'FCFA').find((c) => c.libelle === 'Articles en alerte stock')?.comptes?.map((e) => e.id);
    expect(ids(exemples)).toEqual(['ex-module1-2']);
    expect(ids([...exemples, reelle, reelleBasse])).toEqual(['r2']);
    expect(cartesIndicateurs(provisions, exemples, 'FCFA').filter((c) => c.comptes)).toHaveLength(1);
    expect(cartesIndicateurs(module('module3'), [], 'FCFA').some((c) => c.comptes)).toBe(false);
  });
});

describe('header count', () => {
  it.each([
    [[], true, '0 élément'],
    [[reelle], true, '1 élément'],
    [exemples, true, '3 éléments (exemples)'],
    [[...exemples, reelle], false, '4 éléments · Lecture seule'],
    [exemples.slice(0, 1), false, '1 élément (exemples) · Lecture seule'],
  ])('%#', (liste, peutEcrire, attendu) => expect(texteCompte(liste, peutEcrire)).toBe(attendu));
});
