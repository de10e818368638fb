// A minute of a busy household at scale: 10 000 records per module, two phones and the PC writing at
// once. The phones speak the Wi-Fi protocol as the phone client does (writes with their operation id
// and base version, refreshes with their tag, differences merged into their copy); the PC saves
// through its commands. At the end every acknowledged write is on the PC once, as last acknowledged,
// the journal's chain is intact, and each phone's merged copy is the host's whole answer.
import { randomUUID } from 'node:crypto';
import { beforeAll, describe, expect, it } from 'vitest';
import { CATALOGUE, type DefinitionModule } from '../ui/core/catalogue';
import { inviterCollaborateurs } from './comptes';
import { commande, preparerBanc } from './programme';
import { activerPartage, connecterParHttp } from './telephone';

const banc = preparerBanc({ vide: false });
type Enr = Record<string, unknown>;

const PAR_MODULE = 10_000;
const DUREE_MS = Number(process.env.DOMELIA_CHARGE_MS ?? 60_000);
// The tables the actors write to, each with its name field "designation".
const ECRITES = ['provisions_stocks', 'taches_menage', 'budget_foyer'];
const COLLABORATEURS = [
  { identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'gestionnaire', pin: '135790', code: '482913' },
  { identifiant: 'kofi', nom_complet: 'Kofi Mensah', role: 'gestionnaire', pin: '246813', code: '731524' },
];
const seles: Record<string, string> = {};
let port = 0;

/** A record with every field of the module filled the way a household fills it. */
function remplir(module: DefinitionModule, i: number, designation?: string): Enr {
  const r: Enr = {};
  for (const f of module.champs) {
    if (f.type === 'calcule' || f.auto) continue;
    if (f.options?.length) r[f.cle] = f.options[i % f.options.length];
    else if (f.type === 'entier' || f.type === 'montant') r[f.cle] = 1000 + (i % 977);
    else if (f.type === 'date') r[f.cle] = '24/11/2026';
    else r[f.cle] = `${f.libelle} n° ${i} du foyer Okemba`;
  }
  if (designation) r.designation = designation;
  return r;
}

const moduleDe = (table: string) => CATALOGUE.find((m) => m.table === table)!;

beforeAll(async () => {
  Object.assign(seles, inviterCollaborateurs(banc.programme, COLLABORATEURS));
  for (const module of CATALOGUE) {
    for (let debut = 0; debut < PAR_MODULE; debut += 2500) {
      const enregistrements = Array.from({ length: 2500 }, (_, k) => remplir(module, debut + k));
      await commande(banc.programme, 'importer_enregistrements', { table: module.table, enregistrements });
    }
  }
  port = await activerPartage(banc.programme);
}, 600_000);

/** What one actor wrote and had acknowledged: each record it made, as it last stood. */
type Acquis = Map<string, { table: string; designation: string }>;

interface Copie {
  etiquette: string;
  tables: Record<string, Map<string, Enr>>;
  marqueurs: Map<string, Enr>;
  differences: number;
  plusGrande: number;
}

/** A phone's refresh: the whole answer replaces its copy, a difference is merged into it. */
async function rafraichir(jeton: string, copie: Copie): Promise<void> {
  const r = await fetch(`http://127.0.0.1:${port}/api/wifi/snapshot?depuis=${encodeURIComponent(copie.etiquette)}`, {
    headers: { Authorization: `Bearer ${jeton}`, 'Accept-Encoding': 'gzip' },
  });
  const texte = await r.text();
  expect(r.status, texte.slice(0, 200)).toBe(200);
  const corps = JSON.parse(texte) as { inchange?: boolean; difference?: boolean; etiquette: string; tables?: Record<string, Enr[]>; tombstones?: Enr[] };
  copie.etiquette = corps.etiquette;
  if (corps.inchange) return;
  const cle = (m: Enr) => `${String(m.table)}\u0000${String(m.id)}`;
  if (!corps.difference) {
    copie.tables = {};
    copie.marqueurs = new Map();
  } else {
    copie.differences++;
    copie.plusGrande = Math.max(copie.plusGrande, texte.length);
  }
  for (const [table, lignes] of Object.entries(corps.tables ?? {})) {
    const t = (copie.tables[table] ??= new Map());
    for (const e of lignes) {
      t.set(String(e.id), e);
      copie.marqueurs.delete(`${table}\u0000${String(e.id)}`);
    }
  }
  for (const m of corps.tombstones ?? []) {
    copie.tables[String(m.table)]?.delete(String(m.id));
    copie.marqueurs.set(cle(m), m);
  }
}

/** A phone writing for `duree`: new records and edits of its own, a refresh every third write. */
async function telephone(identifiant: string, fin: number): Promise<{ acquis: Acquis; copie: Copie; jeton: string }> {
  const c = COLLABORATEURS.find((x) => x.identifiant === identifiant)!;
  const jeton = await connecterParHttp(port, { identifiant, pin: c.pin, sel_hex: seles[identifiant], code: c.code });
  const copie: Copie = { etiquette: '', tables: {}, marqueurs: new Map(), differences: 0, plusGrande: 0 };
  await rafraichir(jeton, copie);
  const acquis: Acquis = new Map();
  const versions = new Map<string, number>();
  let n = 0;
  while (Date.now() < fin) {
    n++;
    const miens = [...acquis.keys()];
    const modifier = miens.length > 3 && n % 2 === 0;
    const id = modifier ? miens[(n * 7) % miens.length] : randomUUID();
    const table = modifier ? acquis.get(id)!.table : ECRITES[n % ECRITES.length];
    const designation = `${identifiant} ${n}`;
    const vu = copie.tables[table]?.get(id);
    const base = Math.max(versions.get(id) ?? 0, Number(vu?.version_enregistrement ?? 0));
    const record = { ...(vu ?? remplir(moduleDe(table), n)), id, designation };
    const r = await fetch(`http://127.0.0.1:${port}/api/wifi/mutate`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${jeton}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ op_uuid: randomUUID(), type: 'upsert', table, record, ...(modifier ? { base_version: base } : {}) }),
    });
    const corps = (await r.json()) as { ok?: boolean; record?: Enr; current?: Enr };
    if (r.status === 200 && corps.ok) {
      acquis.set(id, { table, designation });
      versions.set(id, Number(corps.record?.version_enregistrement ?? base + 1));
    } else {
      // A conflict with the PC's copy of our own record: its version is taken for the next edit.
      expect(r.status, JSON.stringify(corps).slice(0, 200)).toBe(409);
      versions.set(id, Number(corps.current?.version_enregistrement ?? base));
    }
    if (n % 3 === 0) await rafraichir(jeton, copie);
  }
  return { acquis, copie, jeton };
}

/** The PC saving new records and editing its own, through its commands. */
async function pc(fin: number): Promise<Acquis> {
  const acquis: Acquis = new Map();
  const derniers = new Map<string, Enr>();
  let n = 0;
  while (Date.now() < fin) {
    n++;
    const miens = [...derniers.keys()];
    const modifier = miens.length > 3 && n % 2 === 0;
    const avant = modifier ? derniers.get(miens[(n * 5) % miens.length])! : null;
    const table = avant ? String(avant.__table) : ECRITES[n % ECRITES.length];
    const designation = `PC ${n}`;
    // A save carrying the operation id of the last one would be that save again: a new one is drawn.
    const { __table: _t, op_uuid: _op, ...base } = avant ?? { __table: table, ...remplir(moduleDe(table), n) };
    const enregistre = await commande<Enr>(banc.programme, 'enregistrer', { table, enregistrement: { ...base, designation } });
    const id = String(enregistre.id);
    acquis.set(id, { table, designation });
    derniers.set(id, { ...enregistre, __table: table });
  }
  return acquis;
}

describe('two phones and the PC at once, 10 000 records per module', () => {
  it('keeps every acknowledged write once, as last acknowledged, with an intact journal and phones equal to the host', async () => {
    const fin = Date.now() + DUREE_MS;
    const [awa, kofi, duPc] = await Promise.all([telephone('awa', fin), telephone('kofi', fin), pc(fin)]);
    const tous = [...awa.acquis, ...kofi.acquis, ...duPc];
    expect(awa.acquis.size + kofi.acquis.size + duPc.size).toBeGreaterThan(30);
    console.log(
      `records written: awa ${awa.acquis.size}, kofi ${kofi.acquis.size}, PC ${duPc.size}; differences received ${awa.copie.differences} + ${kofi.copie.differences}, the largest ${Math.max(awa.copie.plusGrande, kofi.copie.plusGrande)} bytes`,
    );

    // On the PC: each record once, with the name its last acknowledged write gave it.
    const lire = async () => {
      const parTable: Record<string, Map<string, Enr[]>> = {};
      for (const table of ECRITES) {
        const lignes = await commande<Enr[]>(banc.programme, 'lire_table', { table, selection: 'reelles' });
        const parId = new Map<string, Enr[]>();
        for (const e of lignes) parId.set(String(e.id), [...(parId.get(String(e.id)) ?? []), e]);
        parTable[table] = parId;
      }
      return parTable;
    };
    const ecarts = async () => {
      const pcTables = await lire();
      return tous.filter(([id, a]) => {
        const lignes = pcTables[a.table].get(id) ?? [];
        return lignes.length !== 1 || lignes[0].designation !== a.designation;
      }).length;
    };
    await expect.poll(ecarts, { timeout: 60_000, interval: 2000 }).toBe(0).catch(async (e) => {
      const pcTables = await lire();
      const premiers = tous.filter(([id, a]) => (pcTables[a.table].get(id) ?? [])[0]?.designation !== a.designation).slice(0, 3);
      console.log(JSON.stringify(premiers.map(([id, a]) => [id, a, pcTables[a.table].get(id)?.map((x) => x.designation)])));
      console.log(JSON.stringify((await commande<Enr[]>(banc.programme, 'journal_recents', { n: 5 }))));
      throw e;
    });
    const pcTables = await lire();
    for (const table of ECRITES) {
      const noms = [...pcTables[table].values()].flat().map((e) => String(e.designation));
      const ecrits = noms.filter((d) => /^(awa|kofi|PC) \d+$/.test(d));
      expect(new Set(ecrits).size, table).toBe(ecrits.length);
    }

    const journal = await commande<{ intacte: boolean; message: string }>(banc.programme, 'verifier_journal');
    expect(journal.intacte, journal.message).toBe(true);

    // Each phone, refreshed once more, holds exactly the host's whole answer.
    for (const telephoneFini of [awa, kofi]) {
      expect(telephoneFini.copie.differences).toBeGreaterThan(0);
      await rafraichir(telephoneFini.jeton, telephoneFini.copie);
      const entier = (await (
        await fetch(`http://127.0.0.1:${port}/api/wifi/snapshot`, { headers: { Authorization: `Bearer ${telephoneFini.jeton}` } })
      ).json()) as { tables: Record<string, Enr[]>; tombstones: Enr[] };
      for (const [table, lignes] of Object.entries(entier.tables)) {
        const attendu = new Map(lignes.map((e) => [String(e.id), e.version_enregistrement]));
        const tenu = new Map([...(telephoneFini.copie.tables[table] ?? new Map()).entries()].map(([id, e]) => [id, e.version_enregistrement]));
        expect(tenu.size, table).toBe(attendu.size);
        expect([...tenu].filter(([id, v]) => attendu.get(id) !== v), table).toEqual([]);
      }
    }
  }, 300_000);
});
