import { describe, expect, it } from 'vitest';
import { calculerFenetre } from './useFenetre';

describe('rows rendered around the screen', () => {
  it.each([
    // nombre, ligne, haut du corps, défilement, hauteur de vue, marge → [début, fin)
    [10_000, 40, 300, 0, 800, 5, { debut: 0, fin: 18 }],
    [10_000, 40, 300, 40_300, 800, 5, { debut: 995, fin: 1025 }],
    [10_000, 40, 300, 500_000, 800, 5, { debut: 10_000, fin: 10_000 }],
    [3, 40, 0, 0, 800, 5, { debut: 0, fin: 3 }],
    [0, 40, 0, 0, 800, 5, { debut: 0, fin: 0 }],
  ])('%i rows of %ipx, body at %i, scrolled to %i', (nombre, ligne, haut, defilement, vue, marge, attendu) => {
    expect(calculerFenetre(nombre, ligne, haut, defilement, vue, marge)).toEqual(attendu);
  });
});
