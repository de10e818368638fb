import { describe, expect, it } from 'vitest';
import { lignesDeFeuille, nombreFeuilles, placeDisponible, zoomAjuste, zoomManuel } from './feuillesA4';

describe('sheets of the A4 viewer', () => {
  it.each([
    [0, 'portrait', 1], [16, 'portrait', 1], [17, 'portrait', 2], [33, 'portrait', 3],
    [10, 'landscape', 1], [17, 'landscape', 2], [21, 'landscape', 3],
  ] as const)('%i rows in %s give %i sheet(s)', (n, orientation, feuilles) => {
    expect(nombreFeuilles(n, orientation)).toBe(feuilles);
  });

  it('cuts the rows in order, the rest on the last sheet', () => {
    const lignes = Array.from({ length: 17 }, (_, i) => i);
    expect(lignesDeFeuille(lignes, 'portrait', 1)).toEqual([16]);
    expect(lignesDeFeuille(lignes, 'landscape', 1)).toEqual([10, 11, 12, 13, 14, 15, 16]);
    expect(lignesDeFeuille(lignes, 'landscape', 0)).toHaveLength(10);
  });
});

describe('zoom', () => {
  const portrait = { largeur: 794, hauteur: 1123 };
  it('fits the width of a narrow stage, never above 100 % on a wide one', () => {
    expect(zoomAjuste('width', 1, placeDisponible(420, 700), portrait)).toBe(0.5038);
    expect(zoomAjuste('width', 0.5, placeDisponible(1600, 700), portrait)).toBe(1);
  });
  it('fits the whole page by the smaller ratio, and the stage never counts under 240 px', () => {
    expect(zoomAjuste('page', 1, placeDisponible(1200, 582), portrait)).toBe(0.5004);
    expect(zoomAjuste('page', 1, placeDisponible(100, 100), portrait)).toBe(0.2137);
  });
  it('ignores changes of 0.004 or less, and keeps a manual zoom', () => {
    expect(zoomAjuste('width', 0.503, placeDisponible(420, 700), portrait)).toBe(0.503);
    expect(zoomAjuste('manual', 1.36, placeDisponible(420, 700), portrait)).toBe(1.36);
  });
  it('steps by 0.12 and stops at 20 % and 200 %', () => {
    let z = 1;
    for (let i = 0; i < 10; i++) z = zoomManuel(z, -1);
    expect(z).toBe(0.2);
    for (let i = 0; i < 20; i++) z = zoomManuel(z, 1);
    expect(z).toBe(2);
    expect(zoomManuel(0.5038, 1)).toBe(0.624);
  });
});
