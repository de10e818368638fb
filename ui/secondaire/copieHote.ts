// What a Secondary device holds of the host's data: the five module tables and the deletion markers,
// as last received. A full answer replaces it; a difference answer is merged into it at the cost of
// what changed: each table keeps an id → position map, and only a table that changed gets a new list
// (the screens may still hold the previous one, which is never altered).
import { CATALOGUE, type Enregistrement } from '../core/catalogue';
import { indexer } from './superposition';

/** A deletion marker: the record of that table and id is gone. */
export interface Marqueur {
  table: string;
  id: string;
  [membre: string]: unknown;
}

/** What a difference answer carries, already checked. */
export interface DifferenceRecue {
  /** Records written since the tag, per table (replace by id, or appended). */
  tables: Record<string, Enregistrement[]>;
  /** Markers written since the tag. */
  tombstones: Marqueur[];
}

interface Table {
  liste: Enregistrement[];
  index: Map<string, number>;
}

const estObjet = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);
const cle = (table: string, id: string) => `${table}\u0000${id}`;

export function estMarqueur(v: unknown): v is Marqueur {
  return estObjet(v) && typeof v.table === 'string' && typeof v.id === 'string';
}

export interface CopieHote {
  /** The module tables, without training records; a new object whenever a list changed. */
  tables(): Record<string, Enregistrement[]>;
  index(table: string): ReadonlyMap<string, number> | undefined;
  marqueurs(): Marqueur[];
  /** Merges a difference; answers whether any table changed. */
  fusionner(difference: DifferenceRecue): boolean;
}

/** The copy made from a full answer's `tables` and `tombstones`, read as leniently as before. */
export function copieHote(tablesRecues: unknown, tombstones: unknown): CopieHote {
  const source = estObjet(tablesRecues) ? tablesRecues : {};
  const tables = new Map<string, Table>();
  for (const m of CATALOGUE) {
    const recue = source[m.table];
    const liste = Array.isArray(recue) ? recue.filter((e): e is Enregistrement => estObjet(e) && e.est_formation !== true) : [];
    tables.set(m.table, { liste, index: indexer(liste) });
  }
  const marqueurs = new Map<string, Marqueur>();
  if (Array.isArray(tombstones)) for (const t of tombstones) if (estMarqueur(t)) marqueurs.set(cle(t.table, t.id), t);

  let vue = figer();
  function figer(): Record<string, Enregistrement[]> {
    return Object.fromEntries([...tables].map(([nom, t]) => [nom, t.liste]));
  }

  function fusionnerTable(t: Table, ecrits: readonly Enregistrement[], partis: ReadonlySet<string>): void {
    const liste = t.liste.slice();
    const { index } = t;
    const retires = new Set(partis);
    for (const e of ecrits) {
      const id = e.id as string;
      if (e.est_formation === true) {
        retires.add(id);
        continue;
      }
      retires.delete(id);
      const p = index.get(id);
      if (p === undefined) index.set(id, liste.push(e) - 1);
      else liste[p] = e;
    }
    // Records removed: the ones after them move up, in one pass from the first, however many there are.
    const positions: number[] = [];
    for (const id of retires) {
      const p = index.get(id);
      if (p !== undefined) positions.push(p);
      index.delete(id);
    }
    if (positions.length) {
      positions.sort((x, y) => x - y);
      let j = positions[0];
      for (let k = 0; k < positions.length; k++) {
        const fin = k + 1 < positions.length ? positions[k + 1] : liste.length;
        for (let i = positions[k] + 1; i < fin; i++) {
          const e = liste[i];
          if (typeof e.id === 'string' && index.get(e.id) === i) index.set(e.id, j);
          liste[j++] = e;
        }
      }
      liste.length = j;
    }
    t.liste = liste;
  }

  return {
    tables: () => vue,
    index: (table) => tables.get(table)?.index,
    marqueurs: () => [...marqueurs.values()],
    fusionner(difference) {
      // Markers first, then records: a record written again after its deletion is back.
      const partis = new Map<string, Set<string>>();
      for (const m of difference.tombstones) {
        marqueurs.set(cle(m.table, m.id), m);
        if (!tables.has(m.table)) continue;
        let ids = partis.get(m.table);
        if (!ids) partis.set(m.table, (ids = new Set()));
        ids.add(m.id);
      }
      for (const [table, ecrits] of Object.entries(difference.tables)) {
        if (!tables.has(table)) continue;
        for (const e of ecrits) {
          marqueurs.delete(cle(table, e.id as string));
          partis.get(table)?.delete(e.id as string);
        }
      }
      let change = false;
      for (const [table, t] of tables) {
        const ecrits = difference.tables[table] ?? [];
        const ids = partis.get(table) ?? new Set<string>();
        if (!ecrits.length && !ids.size) continue;
        fusionnerTable(t, ecrits, ids);
        change = true;
      }
      if (change) vue = figer();
      return change;
    },
  };
}
