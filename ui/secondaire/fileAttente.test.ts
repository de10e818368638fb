import { describe, expect, it } from 'vitest';
import { CLE_FILE_HORS_LIGNE, type Operation } from './contrat';
import { stockageMemoire } from './essais';
import { fileAttente } from './fileAttente';
import { superposer } from './superposition';

const upsert = (op_uuid: string, id: string, extra: Record<string, unknown> = {}): Operation => ({
  op_uuid, type: 'upsert', table: 'provisions_stocks', record: { id, ...extra }, cree_le: 't',
});

describe('offline queue', () => {
  it('replaces an operation with the same op_uuid at the end and drops those of one record', () => {
    const stockage = stockageMemoire();
    const file = fileAttente(stockage);
    file.ajouter(upsert('u1', 'a', { v: 1 }));
    file.ajouter(upsert('u2', 'b'));
    expect(file.ajouter(upsert('u1', 'a', { v: 2 })).map((o) => [o.op_uuid, o.record?.v])).toEqual([['u2', undefined], ['u1', 2]]);
    file.ajouter({ op_uuid: 'u3', type: 'upsert', table: 'menus_repas', record: { id: 'a' }, cree_le: 't' });
    expect(file.abandonner('provisions_stocks', 'a').map((o) => o.op_uuid)).toEqual(['u2', 'u3']);
    expect(JSON.parse(stockage.getItem(CLE_FILE_HORS_LIGNE)!)).toHaveLength(2);
  });

  it("keeps each account's operations for that account alone and never sends who made them", () => {
    const stockage = stockageMemoire();
    let qui: string | null = 'awa';
    const file = fileAttente(stockage, () => qui);
    file.ajouter(upsert('u1', 'a'));
    qui = 'kofi';
    expect(file.lire()).toEqual([]);
    file.ajouter(upsert('u2', 'b'));
    file.ecrire([]);
    qui = 'awa';
    expect(file.lire()).toEqual([upsert('u1', 'a')]);
    qui = null;
    expect(file.lire()).toEqual([]);
    expect(JSON.parse(stockage.getItem(CLE_FILE_HORS_LIGNE)!)).toEqual([{ ...upsert('u1', 'a'), auteur: 'awa' }]);
  });

  it.each(['pas du json', '{"a":1}', '[1, {"type":"upsert"}]', ''])('reads %j as an empty queue', (texte) => {
    expect(fileAttente(stockageMemoire({ [CLE_FILE_HORS_LIGNE]: texte })).lire()).toEqual([]);
  });

  it('survives a browser that refuses storage', () => {
    const refus = { getItem: () => { throw new Error('x'); }, setItem: () => { throw new Error('x'); }, removeItem: () => undefined };
    const file = fileAttente(refus);
    expect(file.ajouter(upsert('u1', 'a'))).toHaveLength(1);
    expect(file.lire()).toEqual([]);
  });
});

describe('laying queued operations over the host tables', () => {
  it('replaces by id, puts new records first, removes deleted ones and hides training records', () => {
    const hote = {
      provisions_stocks: [{ id: 'a', v: 1 }, { id: 'b', v: 1 }, { id: 'f', est_formation: true }],
      menus_repas: [{ id: 'm' }],
    };
    const vues = superposer(hote, [
      upsert('u1', 'b', { v: 2 }),
      upsert('u2', 'n'),
      { op_uuid: 'u3', type: 'delete', table: 'provisions_stocks', id: 'a', cree_le: 't' },
      upsert('u4', 'n', { v: 3 }),
      { op_uuid: 'u5', type: 'upsert', table: 'inconnue', record: { id: 'x' }, cree_le: 't' },
      upsert('u6', 'a', { v: 4 }),
    ]);
    // Written again after its deletion: new again, so first.
    expect(vues.provisions_stocks).toEqual([{ id: 'a', v: 4 }, { id: 'n', v: 3 }, { id: 'b', v: 2 }]);
    expect(vues.menus_repas).toEqual([{ id: 'm' }]);
    expect(vues.inconnue).toBeUndefined();
    expect(hote.provisions_stocks).toHaveLength(3);
  });
});
