import { describe, expect, it } from 'vitest';
import { CATALOGUE } from '../core/catalogue';
import { champStatut } from '../workspace/champs';
import { badgeStatut, tonStatut } from './tons';

describe('status tones', () => {
  it.each([
    ['Payé', 'vert'], ['Validé', 'vert'], ['Terminé', 'vert'], ['Agent ACTIF', 'vert'], ['Payée', 'vert'],
    ['À payer', 'orange'], ['A payer', 'orange'], ['En attente', 'orange'], ['Stock bas', 'orange'],
    ['Planifié', 'orange'], ['En cours', 'orange'],
    ['Épuisé', 'rouge'], ['Impayé', 'rouge'], ['En retard', 'rouge'], ['Annulée', 'rouge'],
    ['Archivé', 'gris'], ['Disponible', 'bleu'], ['En congé', 'bleu'], ['', 'bleu'], [' Payé ', 'vert'],
  ])('%j is %s', (statut, ton) => expect(tonStatut(statut)).toBe(ton));

  it('gives every catalogue status a tone from the table, never green to a status still to pay', () => {
    for (const m of CATALOGUE) {
      for (const statut of champStatut(m)?.options ?? []) {
        const ton = tonStatut(statut);
        if (/payer|attente/i.test(statut)) expect(ton, statut).toBe('orange');
      }
    }
    const stock = champStatut(CATALOGUE.find((m) => m.id === 'module1')!)!.options!;
    expect(stock.map(tonStatut)).toEqual(['bleu', 'orange', 'bleu', 'rouge']);
  });

  const midi = new Date(2026, 11, 14, 12);
  it.each([
    ['past due date', 'À payer', '13/12/2026', 'En retard', 'rouge'],
    ['due today', 'À payer', '14/12/2026', 'À payer', 'orange'],
    ['due next year', 'À payer', '02/01/2027', 'À payer', 'orange'],
    ['due last year', 'À payer', '31/12/2025', 'En retard', 'rouge'],
    ['no due date', 'À payer', '', 'À payer', 'orange'],
    ['unreadable due date', 'À payer', '2026-12-01', 'À payer', 'orange'],
    ['paid after its due date', 'Payé', '01/12/2026', 'Payé', 'vert'],
    ['waiting after its due date', 'En attente', '01/12/2026', 'En attente', 'orange'],
  ])('a bill %s: %s shows %s', (_cas, statut, echeance, texte, ton) => {
    const enr = { id: 'f', statut, date_echeance: echeance };
    expect(badgeStatut(statut, enr, midi)).toEqual({ texte, ton });
    expect(enr.statut).toBe(statut);
  });
});
