import { describe, expect, it } from 'vitest';
import type { Enregistrement } from '../core/catalogue';
import { copieHote, type DifferenceRecue, type Marqueur } from './copieHote';

const T = 'provisions_stocks';
const M = 'menus_repas';
const r = (id: string, v = 1): Enregistrement => ({ id, v });
const mq = (id: string, table = T): Marqueur => ({ table, id, deleted_at: 't', deleted_by: 'awa' });
const ids = (l: readonly Enregistrement[] | undefined) => (l ?? []).map((e) => `${String(e.id)}${e.v === 1 ? '' : `:${String(e.v)}`}`);

describe('merging a difference into the host copy', () => {
  it.each<[string, Partial<DifferenceRecue>, string[], string[]]>([
    // case, difference, provisions after, markers after (table/id)
    ['replaced in place, new ones appended', { tables: { [T]: [r('b', 2), r('n'), r('o')] } }, ['a', 'b:2', 'c', 'd', 'n', 'o'], ['provisions_stocks/x']],
    ['a marker removes its record and joins the list', { tombstones: [mq('b'), mq('d')] }, ['a', 'c'],
      ['provisions_stocks/x', 'provisions_stocks/b', 'provisions_stocks/d']],
    ['a marker of the same record replaces the kept one', { tombstones: [{ ...mq('x'), deleted_by: 'kofi' }] }, ['a', 'b', 'c', 'd'], ['provisions_stocks/x']],
    ['a record written again drops its marker', { tables: { [T]: [r('x', 3)] } }, ['a', 'b', 'c', 'd', 'x:3'], []],
    ['a record and its marker in one difference: the record stays', { tables: { [T]: [r('c', 4)] }, tombstones: [mq('c')] },
      ['a', 'b', 'c:4', 'd'], ['provisions_stocks/x']],
    ['a marker of another table touches only that table', { tombstones: [mq('a', M)] }, ['a', 'b', 'c', 'd'], ['provisions_stocks/x', 'menus_repas/a']],
    ['a table no device shows is ignored, its marker kept', { tables: { comptes: [r('a')] }, tombstones: [mq('z', 'journal')] },
      ['a', 'b', 'c', 'd'], ['provisions_stocks/x', 'journal/z']],
    ['a training record is not shown', { tables: { [T]: [{ id: 'c', est_formation: true }] } }, ['a', 'b', 'd'], ['provisions_stocks/x']],
  ])('%s', (_cas, difference, apres, marqueurs) => {
    const copie = copieHote({ [T]: [r('a'), r('b'), r('c'), r('d')], [M]: [r('a')] }, [mq('x'), { table: T }]);
    const avant = copie.tables();
    const listeAvant = [...avant[T]];
    copie.fusionner({ tables: {}, tombstones: [], ...difference });
    expect(ids(copie.tables()[T])).toEqual(apres);
    expect(copie.marqueurs().map((m) => `${m.table}/${m.id}`)).toEqual(marqueurs);
    // The screens may still hold the previous lists: they are never altered.
    expect(avant[T]).toEqual(listeAvant);
    if (!difference.tombstones?.some((m) => m.table === M)) expect(copie.tables()[M]).toBe(avant[M]);
  });

  it('keeps each id at its right place over many differences (against a plain list)', () => {
    let graine = 7;
    const hasard = (n: number) => ((graine = (graine * 1103515245 + 12345) % 2147483648) % n);
    const modele: Enregistrement[] = Array.from({ length: 30 }, (_, i) => r(`r${i}`));
    const copie = copieHote({ [T]: modele.map((e) => ({ ...e })) }, []);
    for (let tour = 1; tour <= 300; tour++) {
      const difference: DifferenceRecue = { tables: { [T]: [] }, tombstones: [] };
      const vus = new Set<string>();
      for (let k = hasard(4); k >= 0; k--) {
        // One change per id in a difference, as the host sends them.
        const id = `r${hasard(45)}`;
        if (vus.has(id)) continue;
        vus.add(id);
        if (hasard(3) === 0) {
          difference.tombstones.push(mq(id));
          const p = modele.findIndex((e) => e.id === id);
          if (p >= 0) modele.splice(p, 1);
        } else {
          const e = r(id, tour);
          difference.tables[T].push(e);
          const p = modele.findIndex((x) => x.id === id);
          if (p >= 0) modele[p] = e;
          else modele.push(e);
        }
      }
      copie.fusionner(difference);
      expect(ids(copie.tables()[T])).toEqual(ids(modele));
      expect([...copie.index(T)!].every(([id, p]) => copie.tables()[T][p].id === id)).toBe(true);
    }
  });
});
