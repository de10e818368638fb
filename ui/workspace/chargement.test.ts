import { describe, expect, it } from 'vitest';
import { chargerModule } from './chargement';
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
});
