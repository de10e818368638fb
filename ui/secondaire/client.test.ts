import { describe, expect, it } from 'vitest';
import type { Enregistrement } from '../core/catalogue';
import type { EntreeConflit } from '../sync/conflits';
import { creerApiWifi } from './api';
import { creerClientSecondaire } from './client';
import { CLE_JETON_SECONDAIRE, type EtatSecondaire, type Operation } from './contrat';
import { hoteScripte, stockageMemoire, type ReponseScriptee, type RequeteVue } from './essais';
import { fileAttente } from './fileAttente';

const compte = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa', role: 'gestionnaire', actif: true };
const T = 'provisions_stocks';

/** A client against a scripted host; `mutation` answers each write, the snapshot serves `tables`. */
function monter(options: {
  mutation?: (op: Operation & { force: boolean }, requete: RequeteVue) => ReponseScriptee;
  lecture?: (requete: RequeteVue) => ReponseScriptee | Promise<ReponseScriptee>;
  file?: Operation[];
  jeton?: string;
}) {
  let tables: Record<string, Enregistrement[]> = { [T]: [{ id: 'h1', version_enregistrement: 2 }] };
  const local = stockageMemoire(options.file ? { 'tavrim-wifi-offline-queue': JSON.stringify(options.file.map((o) => ({ ...o, auteur: compte.identifiant }))) } : {});
  const session = stockageMemoire(options.jeton ? { [CLE_JETON_SECONDAIRE]: options.jeton } : {});
  const hote = hoteScripte((r) => {
    if (r.url.startsWith('/api/wifi/snapshot')) {
      return options.lecture?.(r) ?? { json: { ok: true, compte, structure: { devise: 'CDF' }, tables, etiquette: 'e' } };
    }
    if (r.url === '/api/wifi/mutate') return options.mutation?.(r.corps as Operation & { force: boolean }, r) ?? { json: { ok: true } };
    return { json: { ok: true } };
  });
  const vu = { etats: [] as EtatSecondaire[], conflits: [] as EntreeConflit[], perdue: [] as string[] };
  let n = 0;
  const client = creerClientSecondaire(
    {
      changement: (e) => vu.etats.push(e),
      conflits: (c) => vu.conflits.push(...c),
      sessionPerdue: (m) => vu.perdue.push(m),
    },
    { api: creerApiWifi({ fetch: hote.fetch, session }), stockageFile: local, session, uuid: () => `n${++n}` },
  );
  const mutations = () => hote.requetes.filter((r) => r.url === '/api/wifi/mutate').map((r) => (r.corps as Operation).op_uuid);
  return {
    client, vu, hote, session, mutations,
    file: () => fileAttente(local, () => compte.identifiant).lire().map((o) => o.op_uuid),
    poserTables: (t: typeof tables) => { tables = t; },
  };
}

const op = (op_uuid: string, id = op_uuid): Operation => ({
  op_uuid, type: 'upsert', table: T, record: { id, version_enregistrement: 2 }, base_version: 1, cree_le: 't',
});

describe('replay of the offline queue', () => {
  const distant = { id: 'b', version_enregistrement: 7 };
  it.each<[string, ReponseScriptee, string[], Partial<EtatSecondaire>, number, number]>([
    // case, answer to the 2nd operation, queue after, state, conflicts, lost sessions
    ['accepted', { json: { ok: true } }, [], { enLigne: true, connecte: true }, 0, 0],
    ['refused for the role', { statut: 403, json: { ok: false, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' } }, [], { enLigne: true }, 0, 0],
    ['conflict', { statut: 409, json: { ok: false, conflit: true, current: distant } }, [], { enLigne: true }, 1, 0],
    ['no answer', 'reseau', ['b', 'c'], { enLigne: false, enAttente: 2 }, 0, 0],
    ['revoked', { statut: 401, json: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } }, ['a', 'b', 'c'],
      { connecte: false, tables: null }, 0, 1],
  ])('%s', async (_cas, reponse, fileApres, etat, conflits, perdues) => {
    const m = monter({ file: [op('a'), op('b'), op('c')], mutation: (o) => (o.op_uuid === 'b' ? reponse : { json: { ok: true } }) });
    await m.client.connecter('jet', compte, {});
    expect(m.file()).toEqual(fileApres);
    expect(m.client.etat()).toMatchObject(etat);
    expect(m.vu.conflits).toHaveLength(conflits);
    if (conflits) expect(m.vu.conflits[0]).toEqual({ id: 'b', table: T, local: op('b').record, distant, source: 'wifi' });
    expect(m.vu.perdue).toEqual(perdues ? ['Session révoquée par le Propriétaire.'] : []);
    expect(m.mutations()).toEqual(reponse === 'reseau' || perdues ? ['a', 'b'] : ['a', 'b', 'c']);
  });

  it('sends with force false and refreshes only once every operation got an answer', async () => {
    const m = monter({ file: [op('a')] });
    await m.client.connecter('jet', compte, {});
    expect(m.hote.requetes.map((r) => r.url)).toEqual(['/api/wifi/mutate', '/api/wifi/snapshot?depuis=']);
    expect(m.hote.requetes[0].corps).toMatchObject({ force: false });
  });
});

describe('writes', () => {
  it.each<[string, ReponseScriptee, Record<string, unknown>, string[]]>([
    ['accepted', { json: { ok: true, record: { id: 'x', version_enregistrement: 1, hote: true } } },
      { ok: true, record: { id: 'x', version_enregistrement: 1, hote: true } }, []],
    ['no answer', 'reseau', { ok: true, horsLigne: true, record: { id: 'x' },
      message: 'Hors ligne\u00a0: opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.' }, ['n1']],
    ['conflict', { statut: 409, json: { ok: false, current: { id: 'x', version_enregistrement: 3 } } },
      { ok: false, conflit: true, message: 'Conflit de version détecté (HTTP 409)\u00a0: choisissez la version à conserver.' }, []],
    ['refused', { statut: 403, json: { ok: false, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' } },
      { ok: false, message: 'Rôle Lecteur : accès strictement en lecture seule.' }, []],
    ['refused without text', { statut: 400, json: { ok: false } }, { ok: false, message: "Action refusée par l'appareil maître." }, []],
    ['revoked', { statut: 401, json: {} }, { ok: false, message: 'Session révoquée ou expirée.' }, []],
  ])('%s', async (_cas, reponse, attendu, file) => {
    const m = monter({ mutation: () => reponse });
    await m.client.connecter('jet', compte, {});
    const resultat = await m.client.ecrire({ type: 'upsert', table: T, record: { id: 'x' } });
    expect(resultat).toMatchObject(attendu);
    expect(m.file()).toEqual(file);
  });

  it('shows an offline write at once, first in its table, and counts it', async () => {
    let reseau = true;
    const m = monter({ mutation: () => (reseau ? { json: { ok: true } } : 'reseau') });
    await m.client.connecter('jet', compte, { devise: 'CDF' });
    expect(m.client.etat().structure.devise).toBe('CDF');
    reseau = false;
    await m.client.ecrire({ type: 'upsert', table: T, record: { id: 'x', op_uuid: 'mien' } });
    expect(m.client.etat()).toMatchObject({ enLigne: false, enAttente: 1 });
    expect(m.client.etat().tables?.[T].map((e) => e.id)).toEqual(['x', 'h1']);
    expect(m.file()).toEqual(['mien']);
  });

  it('keeps the order: a write waits behind queued operations the host cannot take yet', async () => {
    let reseau = false;
    const m = monter({ file: [op('a')], mutation: () => (reseau ? { json: { ok: true } } : 'reseau') });
    await m.client.connecter('jet', compte, {});
    const r = await m.client.ecrire({ type: 'delete', table: T, id: 'h1' });
    expect(r).toMatchObject({ ok: true, horsLigne: true });
    expect(m.file()).toEqual(['a', 'n1']);
    expect(m.mutations()).toEqual(['a', 'a']);
    reseau = true;
    await Promise.all([m.client.synchroniser(), m.client.ecrire({ type: 'delete', table: T, id: 'h2' }), m.client.synchroniser()]);
    expect(m.mutations().slice(2)).toEqual(['a', 'n1', 'n2']);
    expect(m.file()).toEqual([]);
  });

  it('reports an offline write that the browser refuses to keep as not done', async () => {
    const m = monter({ mutation: () => 'reseau' });
    const refus = { getItem: () => null, setItem: () => { throw new DOMException('plein', 'QuotaExceededError'); }, removeItem: () => undefined };
    const client = creerClientSecondaire(
      { changement: () => undefined, conflits: () => undefined, sessionPerdue: () => undefined },
      { api: creerApiWifi({ fetch: m.hote.fetch, session: null }), stockageFile: refus, session: null },
    );
    await client.connecter('jet', compte, {});
    const r = await client.ecrire({ type: 'upsert', table: T, record: { id: 'x' } });
    expect(r).toMatchObject({ ok: false, message: expect.stringContaining("n'a pas été enregistrée") });
  });

  it('answers without a session', async () => {
    const m = monter({});
    expect(await m.client.ecrire({ type: 'delete', table: T, id: 'a' })).toEqual({ ok: false, message: 'Session Wi-Fi non active.' });
  });
});

describe('refresh', () => {
  it('sends the last tag, keeps the tables when unchanged and forgets the tag on a new session', async () => {
    let inchange = false;
    const m = monter({
      lecture: (r) => (inchange && r.url.includes('depuis=e')
        ? { json: { ok: true, inchange: true, etiquette: 'e', revision: 2 } }
        : { json: { ok: true, compte, tables: { [T]: [{ id: 'h1' }] }, etiquette: 'e' } }),
    });
    await m.client.connecter('jet', compte, {});
    inchange = true;
    const avant = m.client.etat();
    await m.client.synchroniser();
    expect(m.client.etat().tables).toBe(avant.tables);
    expect(m.client.etat().versionTables).toBe(avant.versionTables);
    await m.client.deconnecter();
    await m.client.connecter('jet2', compte, {});
    const lectures = m.hote.requetes.filter((r) => r.url.startsWith('/api/wifi/snapshot')).map((r) => r.url);
    expect(lectures).toEqual(['/api/wifi/snapshot?depuis=', '/api/wifi/snapshot?depuis=e', '/api/wifi/snapshot?depuis=']);
  });

  it.each<[string, ReponseScriptee, Partial<EtatSecondaire>, string[]]>([
    ['offline', 'reseau', { enLigne: false, connecte: true }, []],
    ['revoked', { statut: 401, json: {} }, { connecte: false, compte: null, tables: null }, ['Session expirée ou révoquée par le Propriétaire.']],
  ])('%s', async (_cas, reponse, etat, perdues) => {
    let premiere = true;
    const m = monter({ lecture: () => (premiere ? ((premiere = false), { json: { ok: true, compte, tables: {} } }) : reponse) });
    await m.client.connecter('jet', compte, {});
    await m.client.synchroniser();
    expect(m.client.etat()).toMatchObject(etat);
    expect(m.vu.perdue).toEqual(perdues);
    expect(m.session.getItem(CLE_JETON_SECONDAIRE)).toBe(perdues.length ? null : 'jet');
  });
});

describe('start-up with a stored token', () => {
  it.each<[string, ReponseScriptee, object]>([
    ['accepted', { json: { ok: true, compte, tables: { [T]: [{ id: 'h1' }] } } }, { ok: true }],
    ['revoked', { statut: 401, json: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } },
      { ok: false, erreur: 'Session révoquée par le Propriétaire.' }],
    ['no account', { json: { ok: true } }, { ok: false }],
    ['no network', 'reseau', { ok: false, erreur: 'Réseau Wi-Fi temporairement inaccessible.' }],
  ])('%s', async (cas, reponse, attendu) => {
    const m = monter({ jeton: 'stocke', lecture: () => reponse });
    expect(await m.client.reprendre()).toEqual(attendu);
    expect(m.session.getItem(CLE_JETON_SECONDAIRE)).toBe(cas === 'accepted' ? 'stocke' : null);
    expect(m.client.etat().connecte).toBe(cas === 'accepted');
    expect(m.hote.requetes[0].entetes.Authorization).toBe('Bearer stocke');
  });

  it('takes the account the host sends with the members the screens read made safe', async () => {
    const m = monter({ jeton: 'stocke', lecture: () => ({ json: { ok: true, compte: { identifiant: 'awa', role: 7, nom_complet: null, actif: 'oui' } } }) });
    await m.client.reprendre();
    expect(m.client.etat().compte).toEqual({ id: '', identifiant: 'awa', nom_complet: '', role: 'lecteur', actif: false });
  });

  it('does nothing without a token', async () => {
    const m = monter({});
    expect(await m.client.reprendre()).toEqual({ ok: false });
    expect(m.hote.requetes).toEqual([]);
  });
});

describe('conflict resolution', () => {
  const entree: EntreeConflit = {
    table: T, id: 'b-record-id-long', source: 'wifi',
    local: { id: 'b-record-id-long', designation: 'mienne', version_enregistrement: 2 },
    distant: { id: 'b-record-id-long', designation: 'sienne', version_enregistrement: 7 },
  };
  const enFile = (op_uuid: string, id: string): Operation => ({ ...op(op_uuid, id) });

  it.each<['local' | 'distant', ReponseScriptee, { ok: boolean; message: string }, string[]]>([
    ['local', { json: { ok: true } }, { ok: true, message: 'Conflit résolu sur b-record-i (version locale conservée).' }, ['z']],
    ['distant', 'reseau', { ok: true, message: 'Conflit résolu sur b-record-i (version distante appliquée).' }, ['z']],
    ['local', 'reseau', { ok: false, message: expect.stringContaining('injoignable') as unknown as string }, ['q', 'z', 'r']],
  ])('%s with answer %j', async (choix, reponse, attendu, file) => {
    let reseau = true;
    const m = monter({ file: [enFile('q', entree.id), enFile('z', 'autre'), enFile('r', entree.id)], mutation: () => (reseau ? { json: { ok: true } } : 'reseau') });
    m.session.setItem(CLE_JETON_SECONDAIRE, 'jet');
    await m.client.reprendre();
    reseau = reponse !== 'reseau';
    expect(await m.client.resoudreConflit(entree, choix)).toEqual(attendu);
    expect(m.file()).toEqual(file);
    const forcees = m.hote.requetes.filter((r) => r.url === '/api/wifi/mutate');
    if (choix === 'local') {
      expect(forcees[0].corps).toMatchObject({ type: 'upsert', table: T, record: entree.local, base_version: 7, force: true, op_uuid: 'n1' });
    } else {
      expect(forcees).toEqual([]);
    }
  });
});

it('logout forgets token, account and tables and tells the host', async () => {
  const m = monter({});
  await m.client.connecter('jet', compte, {});
  await m.client.deconnecter();
  expect(m.client.etat()).toMatchObject({ connecte: false, compte: null, tables: null });
  expect(m.session.getItem(CLE_JETON_SECONDAIRE)).toBeNull();
  expect(m.hote.requetes.at(-1)).toMatchObject({ url: '/api/wifi/logout', entetes: { Authorization: 'Bearer jet' } });
});

describe('a slow host', () => {
  it('never piles up cycles, and a logout takes effect at once while an answer is late', async () => {
    let liberer: () => void = () => undefined;
    let lent = false;
    const m = monter({
      lecture: async () => {
        if (lent) await new Promise<void>((r) => (liberer = r));
        return { json: { ok: true, compte, tables: { [T]: [{ id: 'tard' }] } } };
      },
    });
    await m.client.connecter('jet', compte, {});
    lent = true;
    const cycles = [m.client.synchroniser(), m.client.synchroniser()];
    expect(cycles[1]).toBe(cycles[0]);
    await new Promise((r) => setTimeout(r, 0));
    await m.client.deconnecter();
    expect(m.client.etat()).toMatchObject({ connecte: false, tables: null });
    liberer();
    await Promise.all(cycles);
    expect(m.client.etat()).toMatchObject({ connecte: false, tables: null, compte: null });
    expect(m.hote.requetes.filter((r) => r.url.startsWith('/api/wifi/snapshot'))).toHaveLength(2);
  });
});
