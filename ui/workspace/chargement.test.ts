import { describe, expect, it } from 'vitest';
import type { Enregistrement } from '../core/catalogue';
import { chargerModule, ordonnerChargement } from './chargement';
import { SourceMemoire } from './test/sourceMemoire';
import { module } from './test/fixtures';

describe('loading', () => {
  const source = new SourceMemoire({
    menus_repas: [
      { id: 'a', modifie_le: '2026-01-01T00:00:00.000Z' },
      { id: 'b', modifie_le: '2026-03-01T00:00:00.000Z', est_formation: false },
      { id: 'f', modifie_le: '2026-04-01T00:00:00.000Z', est_formation: true },
      { id: 'c', modifie_le: '2026-02-01T00:00:00.000Z' },
    ],
    provisions_stocks: [{ id: 'p', designation: 'Riz' }, { id: 'pf', est_formation: true }],
  });

  it.each([
    [false, ['b', 'c', 'a'], ['p']],
    [true, ['f'], ['pf']],
  ])('training %s: keeps that mode, newest first, and reads the referenced tables', async (formation, attendu, references) => {
    const r = await chargerModule(source, module('module2'), formation);
    expect(r.ok).toBe(true);
    expect(r.enregistrements.map((e) => e.id)).toEqual(attendu);
    expect(r.references.provisions_stocks.map((e) => e.id)).toEqual(references);
  });

  it('gives an empty reference list when that table cannot be read, and a message when the module cannot', async () => {
    const panne = new SourceMemoire({ menus_repas: [{ id: 'a' }] });
    panne.tablesIllisibles.add('provisions_stocks');
    const r = await chargerModule(panne, module('module2'), false);
    expect(r).toMatchObject({ ok: true, references: { provisions_stocks: [] } });
    panne.tablesIllisibles.add('menus_repas');
    const echec = await chargerModule(panne, module('module2'), false);
    expect(echec.ok).toBe(false);
    expect(echec.message).toBe('Lecture des données impossible\u00a0: table menus_repas illisible.');
  });

  it('brings the last order of a table up to date as the whole sort would, over random refreshes', () => {
    let graine = 7;
    const hasard = (n: number) => {
      graine = (graine * 1103515245 + 12345) % 2147483648;
      return graine % n;
    };
    const instant = (n: number) => `2026-${String(1 + (n % 12)).padStart(2, '0')}-01T00:00:${String(n % 60).padStart(2, '0')}.${String(n).padStart(3, '0').slice(-3)}Z`;
    let suivant = 0;
    const nouveau = (): Enregistrement => ({ id: `r${suivant}`, modifie_le: instant(suivant++), est_formation: hasard(5) === 0 });
    let table: Enregistrement[] = Array.from({ length: 300 }, nouveau);
    for (let tour = 0; tour < 60; tour++) {
      table = table.slice();
      const changes = tour % 15 === 14 ? 100 : 1 + hasard(8);  // now and then more than an update is worth
      for (let k = 0; k < changes; k++) {
        const i = hasard(table.length);
        const choix = hasard(3);
        if (choix === 0) table.splice(i, 1);
        else if (choix === 1) table.push(nouveau());
        else table[i] = { ...table[i], modifie_le: instant(suivant++), est_formation: hasard(4) === 0 };
      }
      for (const formation of [false, true]) {
        const attendu = ordonnerChargement(table, formation).map((e) => e.id);
        expect(ordonnerChargement(table, formation, 'essai').map((e) => e.id), `tour ${tour}`).toEqual(attendu);
      }
    }
  });
});
