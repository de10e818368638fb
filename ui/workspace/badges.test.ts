import { describe, expect, it } from 'vitest';
import { couleurBadge } from './badges';

describe('status badges', () => {
  it.each([
    ['Payé', 'vert'], ['À payer', 'orange'], ['Épuisé', 'rouge'], ['Disponible', 'bleu'],
  ])('%j reads its tone from the one table: %s', (statut, couleur) => expect(couleurBadge(statut)).toBe(couleur));
});
