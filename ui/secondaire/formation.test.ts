import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it } from 'vitest';
import { clesIndexModule, magasinAppareil, NOM_BASE_APPAREIL, sourceFormationSecondaire } from './formation';
import { CATALOGUE } from '../core/catalogue';

const T = 'provisions_stocks';

function monter() {
  let jour = new Date(2026, 10, 24, 10);
  const fabrique = new IDBFactory();
  const octets = [[0xff, 0xff], [0x04, 0xd2]]; // 65535 is drawn again; 1234 gives "1234"
  const magasin = magasinAppareil(fabrique, {
    maintenant: () => jour,
    aleatoire: () => Uint8Array.from(octets.shift() ?? [0, 7]),
  });
  return { magasin, fabrique, passerAu: (d: Date) => (jour = d) };
}

describe('the device store', () => {
  it('has the principal layout in schema version 1', async () => {
    const m = monter();
    await m.magasin.compterEntrainement();
    const base = await new Promise<IDBDatabase>((ok) => {
      const d = m.fabrique.open(NOM_BASE_APPAREIL);
      d.onsuccess = () => ok(d.result);
    });
    expect(base.version).toBe(1);
    expect([...base.objectStoreNames].sort()).toEqual(
      ['budget_foyer', 'comptes', 'formation', 'journal', 'menus_repas', 'meta', 'parametres', 'personnel_maison', 'provisions_stocks', 'taches_menage'],
    );
    const t = base.transaction(T).objectStore(T);
    expect(t.keyPath).toBe('id');
    expect([...t.indexNames].sort()).toEqual(clesIndexModule(CATALOGUE[0]).slice(1).sort());
    base.close();
  });

  it('saves training records like Save record: version + 1, creation kept, a repeated operation ignored', async () => {
    const m = monter();
    const premier = await m.magasin.enregistrerEntrainement(T, { designation: 'Riz', est_formation: false, version_enregistrement: 8 });
    expect(premier).toMatchObject({ version_enregistrement: 1, est_formation: true, designation: 'Riz' });
    m.passerAu(new Date(2026, 10, 25));
    const second = await m.magasin.enregistrerEntrainement(T, { id: premier.id, quantite_stock: 3 });
    expect(second).toMatchObject({ id: premier.id, version_enregistrement: 2, cree_le: premier.cree_le, designation: 'Riz', quantite_stock: 3 });
    expect(second.modifie_le).not.toBe(premier.modifie_le);
    expect(await m.magasin.enregistrerEntrainement(T, { id: premier.id, op_uuid: second.op_uuid, designation: 'Autre' })).toEqual(second);
    expect(await m.magasin.compterEntrainement()).toEqual({ module1: 1, module2: 0, module3: 0, module4: 0, module5: 0 });
  });
});

describe('training results on the device', () => {
  it('keeps the best note, fixes the reference at the first evaluation and the dates once at 14', async () => {
    const m = monter();
    const source = sourceFormationSecondaire(() => 'Awa Diallo', m.magasin);
    const premier = await source.evaluer('module1', 12);
    expect(premier).toEqual({ id: 'Awa Diallo::module1', apprenant_id: 'Awa Diallo', module_id: 'module1', etat: 'en_cours', note: 12, reference: 'CERT-DML-MODULE1-1234' });
    m.passerAu(new Date(2026, 10, 26, 9));
    expect(await source.evaluer('module1', 16)).toMatchObject({ etat: 'reussi', note: 16, reference: 'CERT-DML-MODULE1-1234', date_reussite: '26/11/2026', date_delivrance: '26/11/2026' });
    m.passerAu(new Date(2026, 11, 2, 9));
    expect(await source.evaluer('module1', 20)).toMatchObject({ note: 20, date_reussite: '26/11/2026', date_delivrance: '26/11/2026' });
    expect(await source.evaluer('module1', 8)).toMatchObject({ note: 20, etat: 'reussi' });
    await source.evaluer('module3', 20);
    const lu = await source.lire();
    expect(lu.apprenant).toBe('Awa Diallo');
    expect(lu.progression.map((p) => (p as { module_id: string }).module_id)).toEqual(['module1', 'module3']);
    expect((await sourceFormationSecondaire(() => 'Autre', m.magasin).lire()).progression).toEqual([]);
  });

  it.each<[string, number, string]>([
    ['module9', 8, 'Module inconnu.'],
    ['module1', 7, 'Argument invalide : note doit être un multiple de 4 entre 0 et 20.'],
    ['module1', 24, 'Argument invalide : note doit être un multiple de 4 entre 0 et 20.'],
  ])('refuses %s with note %d', async (module, note, erreur) => {
    const m = monter();
    await expect(m.magasin.evaluer('Awa', module, note)).rejects.toThrow(erreur);
    expect(await m.magasin.lireProgression('Awa')).toEqual([]);
  });
});
