import { describe, expect, it } from 'vitest';
import vecteurs from '../../catalogue/vecteurs_aujourdhui.json';
import modules from '../../catalogue/modules.json';
import { calculerAujourdhui, dateDe, enAlerteStock, jourDe, jourLocal, type TablesJour } from './aujourdhui';
import { evaluerIndicateurs, trouverModule, type Enregistrement } from '../core/catalogue';

describe("Aujourd'hui", () => {
  it('gives exactly what the core gives on the shared vectors', () => {
    expect(vecteurs.cas.length).toBeGreaterThan(0);
    for (const c of vecteurs.cas) {
      const obtenu = calculerAujourdhui(c.tables as unknown as TablesJour, c.maintenant_ms, c.paysCode);
      expect(JSON.parse(JSON.stringify(obtenu)), c.nom).toEqual((c as { attendu?: unknown }).attendu);
    }
  });

  it('reads calendar dates and refuses impossible ones', () => {
    const cas: [string, boolean][] = [
      ['29/02/2028', true], ['29/02/2027', false], ['31/04/2026', false], ['00/01/2026', false], ['01/13/2026', false],
      ['1/12/2026', false], ['', false], ['01-12-2026', false], ['31/12/1969', true], ['29/02/2000', true], ['29/02/1900', false],
    ];
    for (const [date, valide] of cas) {
      const jour = jourDe(date);
      expect(jour !== undefined, date).toBe(valide);
      if (jour !== undefined) expect(dateDe(jour)).toBe(date);
    }
    expect(dateDe(jourLocal(-3_600_001, 'CG'))).toBe('31/12/1969');
    expect(dateDe(jourLocal(-3_600_000, 'CG'))).toBe('01/01/1970');
  });

  it('buys exactly what the stock-alert indicator counts', () => {
    const provisions = (vecteurs.cas[0].tables as unknown as Record<string, Enregistrement[]>).provisions_stocks;
    const module = trouverModule('module1')!;
    const indicateur = evaluerIndicateurs(module, provisions).find((i) => i.libelle === 'Articles en alerte stock')!;
    expect(provisions.filter(enAlerteStock)).toHaveLength(indicateur.valeur);
    expect(modules[0].indicateurs.some((i) => i.libelle === 'Articles en alerte stock')).toBe(true);
  });
});
