// A phone refreshing by difference against a small model of the Wi-Fi host: it keeps its records and
// markers, hands out tags, answers what changed since a tag it gave, and applies each op_uuid once.
import { describe, expect, it } from 'vitest';
import type { Enregistrement } from '../core/catalogue';
import { creerApiWifi } from './api';
import { creerClientSecondaire } from './client';
import type { Operation } from './contrat';
import { hoteScripte, stockageMemoire, type ReponseScriptee, type RequeteVue } from './essais';
import { fileAttente } from './fileAttente';

const T = 'provisions_stocks';
const M = 'menus_repas';
const compte = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa', role: 'gestionnaire', actif: true };
const marqueurDe = (table: string, id: string) => ({ table, id, deleted_at: 't', deleted_by: 'kofi' });

function hoteModele() {
  const tables: Record<string, Enregistrement[]> = {
    [T]: [{ id: 'h1', designation: 'Riz' }, { id: 'h2', designation: 'Huile' }, { id: 'h3', designation: 'Sel' }],
    [M]: [{ id: 'm1', plat: 'Saka-saka' }],
  };
  const marqueurs = new Map<string, ReturnType<typeof marqueurDe>>();
  // When each record or marker last changed, by tag number.
  const changes = new Map<string, number>();
  let numero = 1;
  const appliquees: string[] = [];
  const etat = { lectures: 'ok' as 'ok' | 'reseau', ecritures: 'ok' as 'ok' | 'reseau' | 'perdue', differences: 0, completes: 0 };
  const retenus: { lecture: Promise<void> | null; ecriture: Promise<void> | null } = { lecture: null, ecriture: null };

  function ecrire(table: string, type: 'upsert' | 'delete', id: string, record?: Enregistrement) {
    const liste = tables[table];
    const p = liste.findIndex((e) => e.id === id);
    const cle = `${table}/${id}`;
    if (type === 'upsert' && record) {
      if (p >= 0) liste[p] = record;
      else liste.push(record);
      marqueurs.delete(cle);
    } else {
      if (p >= 0) liste.splice(p, 1);
      marqueurs.set(cle, marqueurDe(table, id));
    }
    changes.set(cle, ++numero);
  }

  function lecture(url: string): ReponseScriptee {
    const depuis = new URL(url, 'http://h').searchParams.get('depuis') ?? '';
    const n = /^e(\d+)$/.exec(depuis) ? Number(depuis.slice(1)) : NaN;
    const base = { ok: true, revision: numero, compte, etiquette: `e${numero}` };
    if (n === numero) return { json: { ...base, inchange: true } };
    if (n > 0 && n < numero) {
      etat.differences++;
      const depuisN = (cle: string) => (changes.get(cle) ?? 0) > n;
      const changees: Record<string, Enregistrement[]> = {};
      for (const [table, liste] of Object.entries(tables)) {
        const l = liste.filter((e) => depuisN(`${table}/${String(e.id)}`));
        if (l.length) changees[table] = l;
      }
      const tombstones = [...marqueurs].filter(([cle]) => depuisN(cle)).map(([, m]) => m);
      return { json: { ...base, difference: true, tables: changees, tombstones } };
    }
    etat.completes++;
    return { json: { ...base, structure: { devise: 'CDF' }, tables, tombstones: [...marqueurs.values()] } };
  }

  function mutation(op: Operation): ReponseScriptee {
    if (etat.ecritures === 'reseau') return 'reseau';
    if (!appliquees.includes(op.op_uuid)) {
      appliquees.push(op.op_uuid);
      ecrire(op.table, op.type, op.type === 'upsert' ? String(op.record?.id) : String(op.id), op.record);
    }
    return etat.ecritures === 'perdue' ? 'reseau' : { json: { ok: true, revision: numero } };
  }

  const hote = hoteScripte(async (r: RequeteVue) => {
    if (r.url.startsWith('/api/wifi/snapshot')) {
      if (retenus.lecture) await retenus.lecture;
      return etat.lectures === 'reseau' ? 'reseau' : lecture(r.url);
    }
    if (r.url === '/api/wifi/mutate') {
      if (retenus.ecriture) await retenus.ecriture;
      return mutation(r.corps as Operation);
    }
    return { json: { ok: true } };
  });
  return {
    ...hote,
    etat,
    appliquees,
    tables,
    marqueurs: () => [...marqueurs.values()],
    /** The PC edits through the principal: a new tag. */
    pc: ecrire,
    /** Holds the answers of one route until the returned function is called. */
    retenir(route: 'lecture' | 'ecriture') {
      let liberer: () => void = () => undefined;
      retenus[route] = new Promise<void>((ok) => (liberer = ok));
      return () => {
        retenus[route] = null;
        liberer();
      };
    },
  };
}

function telephone() {
  const hote = hoteModele();
  const local = stockageMemoire();
  const session = stockageMemoire();
  let n = 0;
  const client = creerClientSecondaire(
    { changement: () => undefined, conflits: () => undefined, sessionPerdue: () => undefined },
    { api: creerApiWifi({ fetch: hote.fetch, session }), stockageFile: local, session, uuid: () => `op${++n}` },
  );
  /** Another tab of the same browser, queuing a write while this one waits for an answer. */
  const autreOnglet = (op: Operation) => fileAttente(local, () => compte.identifiant).ajouter(op);
  const vue = (table = T) => (client.etat().tables?.[table] ?? []).map((e) => `${String(e.id)}:${String(e.designation ?? e.plat ?? '')}`);
  const hoteVu = (table = T) => hote.tables[table].map((e) => `${String(e.id)}:${String(e.designation ?? e.plat ?? '')}`);
  const file = () => fileAttente(local, () => compte.identifiant).lire().map((o) => o.op_uuid);
  const lectures = () => hote.requetes.filter((r) => r.url.startsWith('/api/wifi/snapshot')).map((r) => r.url.split('=')[1]);
  return { hote, client, autreOnglet, vue, hoteVu, file, lectures };
}

const tic = () => new Promise((ok) => setTimeout(ok, 0));
// Lists show records most recently changed first: the order inside a table is not what is compared
// where a record deleted and written again on the host comes back at the end there.
const trie = (l: string[]) => [...l].sort();
const upsert = (id: string, designation: string) => ({ type: 'upsert' as const, table: T, record: { id, designation } });

describe('refresh by difference', () => {
  it('merges what changed, keeps the profile until it is sent, and follows the tags', async () => {
    const t = telephone();
    await t.client.connecter('jet', compte, {});
    expect(t.client.etat().structure.devise).toBe('CDF');
    t.hote.pc(T, 'upsert', 'h2', { id: 'h2', designation: 'Huile de palme' });
    t.hote.pc(T, 'upsert', 'p1', { id: 'p1', designation: 'Gari' });
    t.hote.pc(T, 'delete', 'h3');
    const menus = t.client.etat().tables?.[M];
    await t.client.synchroniser();
    expect(t.vue()).toEqual(['h1:Riz', 'h2:Huile de palme', 'p1:Gari']);
    expect(t.client.etat().tables?.[M]).toBe(menus);
    expect(t.client.etat().structure.devise).toBe('CDF');
    expect(t.client.marqueurs()).toEqual([marqueurDe(T, 'h3')]);
    // Written again on the PC: back, and its marker gone.
    t.hote.pc(T, 'upsert', 'h3', { id: 'h3', designation: 'Sel iodé' });
    await t.client.synchroniser();
    await t.client.synchroniser();
    expect(t.vue()).toEqual(['h1:Riz', 'h2:Huile de palme', 'p1:Gari', 'h3:Sel iodé']);
    expect(t.client.marqueurs()).toEqual([]);
    expect(t.lectures()).toEqual(['', 'e1', 'e4', 'e5']);
    expect(t.hote.etat).toMatchObject({ completes: 1, differences: 2 });
  });

  it('asks for everything again, at once, when a difference cannot be merged', async () => {
    const t = telephone();
    // The first read after a change gets a difference with a record the phone cannot place.
    const reponses: ReponseScriptee[] = [{ json: { ok: true, difference: true, etiquette: 'e9', compte, tables: { [T]: [{ v: 1 }] } } }];
    const urls: string[] = [];
    const client = creerClientSecondaire(
      { changement: () => undefined, conflits: () => undefined, sessionPerdue: () => undefined },
      {
        api: creerApiWifi({
          fetch: (u, i) => {
            urls.push(String(u));
            const r = String(u).includes('depuis=e1') ? reponses.shift() : undefined;
            return r ? hoteScripte(() => r).fetch(u, i) : t.hote.fetch(u, i);
          },
          session: stockageMemoire(),
        }),
        stockageFile: stockageMemoire(),
        session: stockageMemoire(),
      },
    );
    await client.connecter('jet', compte, {});
    t.hote.pc(T, 'delete', 'h1');
    await client.synchroniser();
    expect(client.etat()).toMatchObject({ enLigne: true });
    expect(client.etat().tables?.[T].map((e) => e.id)).toEqual(['h2', 'h3']);
    expect(urls).toEqual(['/api/wifi/snapshot?depuis=', '/api/wifi/snapshot?depuis=e1', '/api/wifi/snapshot?depuis=']);
  });
});

describe('the offline queue across differences: every write sent once, in order', () => {
  it('lays queued writes over a difference that arrives while they wait, then replays them', async () => {
    const t = telephone();
    await t.client.connecter('jet', compte, {});
    t.hote.pc(T, 'upsert', 'h1', { id: 'h1', designation: 'Riz (PC)' });
    t.hote.pc(T, 'delete', 'h2');
    // While this tab waits for the host's answer, another tab queues three writes, offline.
    const liberer = t.hote.retenir('lecture');
    const cycle = t.client.synchroniser();
    await tic();
    t.autreOnglet({ op_uuid: 'q1', ...upsert('h1', 'Riz (téléphone)'), cree_le: 't' });
    t.autreOnglet({ op_uuid: 'q2', ...upsert('h2', 'Huile (téléphone)'), cree_le: 't' });
    t.autreOnglet({ op_uuid: 'q3', type: 'delete', table: T, id: 'h3', cree_le: 't' });
    liberer();
    await cycle;
    expect(t.hote.etat.differences).toBe(1);
    expect(t.client.marqueurs()).toEqual([marqueurDe(T, 'h2')]);
    // The edit of a record the PC deleted shows as new, first; the PC's edit stays under the phone's.
    expect(t.vue()).toEqual(['h2:Huile (téléphone)', 'h1:Riz (téléphone)']);
    expect(t.client.etat().enAttente).toBe(3);

    t.hote.pc(M, 'upsert', 'm1', { id: 'm1', plat: 'Poulet DG' });
    await t.client.synchroniser();
    expect(t.hote.appliquees).toEqual(['q1', 'q2', 'q3']);
    expect(t.file()).toEqual([]);
    expect(t.vue()).toEqual(['h1:Riz (téléphone)', 'h2:Huile (téléphone)']);
    expect(trie(t.vue())).toEqual(trie(t.hoteVu()));
    expect(t.vue(M)).toEqual(['m1:Poulet DG']);
    expect(t.client.marqueurs()).toEqual([marqueurDe(T, 'h3')]);
    expect(t.hote.etat).toMatchObject({ completes: 1, differences: 2 });
  });

  it.each<[string, 'ok' | 'perdue']>([
    ['answered', 'ok'],
    ['applied but its answer lost', 'perdue'],
  ])('a write in flight (%s) while the PC changes the same table', async (_cas, sort) => {
    const t = telephone();
    await t.client.connecter('jet', compte, {});
    t.hote.etat.ecritures = 'reseau';
    await t.client.ecrire(upsert('n1', 'Gari'));
    await t.client.ecrire({ type: 'delete', table: T, id: 'h1' });
    expect(t.file()).toEqual(['op1', 'op2']);
    expect(t.vue()).toEqual(['n1:Gari', 'h2:Huile', 'h3:Sel']);

    t.hote.etat.ecritures = sort;
    const liberer = t.hote.retenir('ecriture');
    const ecriture = t.client.ecrire(upsert('h2', 'Huile (téléphone)'));
    const cycle = t.client.synchroniser();
    await tic();
    t.hote.pc(T, 'upsert', 'h3', { id: 'h3', designation: 'Sel (PC)' });
    t.hote.pc(T, 'delete', 'n1');
    t.hote.pc(M, 'upsert', 'm2', { id: 'm2', plat: 'Poulet DG' });
    liberer();
    const resultat = await ecriture;
    await cycle;
    t.hote.etat.ecritures = 'ok';
    await t.client.synchroniser();
    await t.client.synchroniser();

    expect(resultat.ok).toBe(true);
    expect(t.hote.appliquees).toEqual(['op1', 'op2', 'op3']);
    expect(t.file()).toEqual([]);
    expect(trie(t.vue())).toEqual(trie(t.hoteVu()));
    expect(t.vue(M)).toEqual(t.hoteVu(M));
    expect(t.client.marqueurs()).toEqual(t.hote.marqueurs());
    expect(t.hote.etat.completes).toBe(1);
  });

  it('shows the queue on top of each difference until the host has the writes', async () => {
    const t = telephone();
    await t.client.connecter('jet', compte, {});
    t.hote.etat.ecritures = 'reseau';
    await t.client.ecrire(upsert('h1', 'Riz (téléphone)'));
    await t.client.ecrire({ type: 'delete', table: T, id: 'h2' });
    await t.client.ecrire(upsert('h3', 'Sel (téléphone)'));
    // The PC deletes a record the phone edited and edits one the phone deleted.
    t.hote.pc(T, 'delete', 'h1');
    t.hote.pc(T, 'upsert', 'h2', { id: 'h2', designation: 'Huile (PC)' });
    t.hote.etat.ecritures = 'ok';
    await t.client.synchroniser();
    expect(t.hote.appliquees).toEqual(['op1', 'op2', 'op3']);
    expect(t.file()).toEqual([]);
    expect(trie(t.vue())).toEqual(['h1:Riz (téléphone)', 'h3:Sel (téléphone)']);
    expect(trie(t.vue())).toEqual(trie(t.hoteVu()));
    expect(t.client.marqueurs()).toEqual([marqueurDe(T, 'h2')]);
  });
});
