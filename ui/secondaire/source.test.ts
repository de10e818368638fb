import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it } from 'vitest';
import { structureParDefaut } from '../lib/montant';
import type { ClientSecondaire, Operation, ResultatEcriture } from './contrat';
import { magasinAppareil } from './formation';
import { sourceSecondaire } from './source';

const T = 'provisions_stocks';
const INSTANT = new Date('2026-11-24T08:15:30.123Z');

function monter(reponses: ResultatEcriture[] = []) {
  const envoyees: Parameters<ClientSecondaire['ecrire']>[0][] = [];
  const client: ClientSecondaire = {
    etat: () => ({
      connecte: true, compte: null, structure: structureParDefaut(), versionTables: 1, enLigne: true, enAttente: 0,
      tables: { [T]: [{ id: 'a', cree_le: '2026-01-01T00:00:00.000Z' }, { id: 'f', est_formation: true }], menus_repas: [{ id: 'm' }] },
    }),
    ecrire: async (op) => {
      envoyees.push(op);
      return reponses.shift() ?? { ok: true, message: '' };
    },
    reprendre: async () => ({ ok: true }), connecter: async () => undefined, synchroniser: async () => undefined,
    resoudreConflit: async () => ({ ok: true, message: '' }), deconnecter: async () => undefined,
  };
  let n = 0;
  const magasin = magasinAppareil(new IDBFactory(), { maintenant: () => INSTANT });
  const source = sourceSecondaire(client, magasin, { maintenant: () => INSTANT, uuid: () => `n${++n}` });
  return { source, envoyees, magasin, client };
}

describe('save on a Secondary device', () => {
  it('prepares the record on the device and sends it with its base version and the creation date it had', async () => {
    const m = monter();
    await m.source.enregistrer(T, { id: 'a', designation: 'Riz' }, 3, 'awa', false);
    await m.source.enregistrer(T, { designation: 'Huile', version_enregistrement: 9, est_formation: true }, 0, 'awa', false);
    const [modif, nouveau] = m.envoyees as Operation[];
    expect(modif).toEqual({
      type: 'upsert', table: T, op_uuid: 'n1', base_version: 3,
      record: { id: 'a', designation: 'Riz', op_uuid: 'n1', version_enregistrement: 4, cree_le: '2026-01-01T00:00:00.000Z',
        modifie_le: INSTANT.toISOString(), est_formation: false },
    });
    expect(nouveau).not.toHaveProperty('base_version');
    expect(nouveau.record).toMatchObject({ id: 'n2', op_uuid: 'n3', version_enregistrement: 1, cree_le: INSTANT.toISOString(), est_formation: false });
  });

  it.each<[string, ResultatEcriture, Record<string, unknown>]>([
    ['accepted', { ok: true, record: { id: 'a', hote: true }, message: '' }, { ok: true, valeur: { id: 'a', hote: true } }],
    ['offline', { ok: true, horsLigne: true, message: '' },
      { ok: true, valeur: expect.objectContaining({ id: 'a' }), message: 'Hors ligne\u00a0: fiche enregistrée en brouillon et mise en attente de synchronisation.' }],
    ['conflict', { ok: false, conflit: true, message: '' }, { ok: false, conflit: true, message: 'Conflit détecté\u00a0: choisissez la version dans la fenêtre de résolution.' }],
    ['refused', { ok: false, message: 'Rôle Lecteur : accès strictement en lecture seule.' }, { ok: false, message: 'Rôle Lecteur : accès strictement en lecture seule.' }],
    ['refused without text', { ok: false, message: '' }, { ok: false, message: "Enregistrement refusé par l'appareil maître." }],
  ])('%s', async (_cas, reponse, attendu) => {
    const m = monter([reponse]);
    expect(await m.source.enregistrer(T, { id: 'a' }, 1, 'awa', false)).toEqual(attendu);
  });
});

describe('a write that breaks on the way', () => {
  it('answers a failure with its text instead of rejecting', async () => {
    const m = monter();
    m.client.ecrire = async () => {
      throw new Error('Réseau Wi-Fi temporairement inaccessible.');
    };
    const echec = { ok: false, message: 'Réseau Wi-Fi temporairement inaccessible.' };
    expect(await m.source.enregistrer(T, { id: 'a' }, 1, 'awa', false)).toEqual(echec);
    expect(await m.source.supprimer(T, ['a'], 'awa', false)).toEqual(echec);
  });
});

describe('delete on a Secondary device', () => {
  it('sends one operation per id in order and stops at the first neither accepted nor queued', async () => {
    const m = monter([{ ok: true, message: '' }, { ok: true, horsLigne: true, message: 'x' }, { ok: false, message: '' }]);
    expect(await m.source.supprimer(T, ['a', 'b', 'c', 'd'], 'awa', false)).toEqual({ ok: false, message: "Suppression refusée par l'appareil maître." });
    expect(m.envoyees.map((o) => [o.type, o.id])).toEqual([['delete', 'a'], ['delete', 'b'], ['delete', 'c']]);
  });
});

describe('reads and counts', () => {
  it('reads the received tables without training records and counts them per module', async () => {
    const m = monter();
    expect(await m.source.lireTable(T, false)).toEqual({ ok: true, valeur: [{ id: 'a', cree_le: '2026-01-01T00:00:00.000Z' }] });
    expect(await m.source.compter()).toEqual({ ok: true, valeur: { module1: 1, module2: 1, module3: 0, module4: 0, module5: 0 } });
  });

  it('keeps training on the device: nothing is sent and nothing shows outside training', async () => {
    const m = monter();
    const r = await m.source.enregistrer(T, { designation: 'Essai' }, 0, 'awa', true);
    expect(r).toMatchObject({ ok: true, valeur: { est_formation: true, version_enregistrement: 1 } });
    const enregistre = r.ok ? r.valeur : {};
    expect(await m.source.lireTable(T, true)).toEqual({ ok: true, valeur: [enregistre] });
    expect(await m.source.supprimer(T, [String(enregistre.id)], 'awa', true)).toEqual({ ok: true, valeur: undefined });
    expect(await m.source.lireTable(T, true)).toEqual({ ok: true, valeur: [] });
    expect(m.envoyees).toEqual([]);
    expect(await m.source.enregistrer('inconnue', {}, 0, 'awa', true)).toEqual({ ok: false, message: 'Table inconnue : inconnue.' });
  });
});

describe("the day on a Secondary device", () => {
  it('is computed from the tables the phone holds, at its clock, training records left out', async () => {
    const m = monter();
    m.client.etat = () => ({
      connecte: true, compte: null, structure: { ...structureParDefaut(), paysCode: 'CD' }, versionTables: 1, enLigne: true, enAttente: 0,
      tables: {
        taches_menage: [
          { id: 't1', designation: 'Balayer la cour', date_prevue: '24/11/2026', statut: 'À faire' },
          { id: 't2', designation: 'Exercice', date_prevue: '20/11/2026', statut: 'À faire', est_formation: true },
        ],
      },
    });
    const r = await m.source.aujourdhui();
    if (!r.ok) throw new Error(r.message);
    expect(r.valeur.date).toBe('24/11/2026');
    // Only the tables received count: the groups of the others are not shown.
    expect(r.valeur.groupes.map((g) => [g.cle, g.lignes.map((l) => l.id)])).toEqual([['faire', ['t1']]]);
  });
});
