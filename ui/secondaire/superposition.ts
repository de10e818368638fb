// The tables a Secondary device shows: the host's module tables, with the operations still waiting in
// the offline queue laid over them in queue order, so an offline edit shows at once.
import { CATALOGUE, type Enregistrement } from '../core/catalogue';
import type { Operation } from './contrat';

function estObjet(v: unknown): v is Enregistrement {
  return !!v && typeof v === 'object' && !Array.isArray(v);
}

const enregistrementReel = (e: unknown): e is Enregistrement => estObjet(e) && e.est_formation !== true;

/** A copy of the five module tables of a host answer: anything that is not a list of objects is left out. */
export function tablesModules(tablesHote: unknown): Record<string, Enregistrement[]> {
  const source = estObjet(tablesHote) ? tablesHote : {};
  const tables: Record<string, Enregistrement[]> = {};
  for (const m of CATALOGUE) {
    const liste = source[m.table];
    tables[m.table] = Array.isArray(liste) ? liste.filter(estObjet) : [];
  }
  return tables;
}

/** Position of the first record of each text id. */
export function indexer(liste: readonly Enregistrement[]): Map<string, number> {
  const index = new Map<string, number>();
  liste.forEach((e, i) => {
    if (typeof e.id === 'string' && !index.has(e.id)) index.set(e.id, i);
  });
  return index;
}

/**
 * One table with its queued operations laid over it, in queue order: an upsert replaces the record
 * with its id, or goes first when new; a delete removes every record with that id. `liste` holds no
 * training record; `index` is its id → position map (built here when absent). Costs one pass over
 * the table, whatever the number of operations, and leaves `liste` untouched.
 */
function superposerTable(
  liste: readonly Enregistrement[],
  operations: readonly Operation[],
  index: ReadonlyMap<string, number> = indexer(liste),
): Enregistrement[] {
  // Host positions replaced (a record) or removed (null); records put first, in the order they came.
  const remplaces = new Map<number, Enregistrement | null>();
  const supprimes = new Set<unknown>();
  const devant: (Enregistrement | null)[] = [];
  const devantPosition = new Map<unknown, number>();
  for (const op of operations) {
    if (op.type === 'upsert') {
      if (!enregistrementReel(op.record)) continue;
      const id = op.record.id;
      const p = devantPosition.get(id);
      if (p !== undefined) {
        devant[p] = op.record;
        continue;
      }
      const h = supprimes.has(id) ? undefined : typeof id === 'string' ? index.get(id) : undefined;
      if (h !== undefined) remplaces.set(h, op.record);
      else {
        devantPosition.set(id, devant.length);
        devant.push(op.record);
      }
    } else if (op.type === 'delete') {
      const p = devantPosition.get(op.id);
      if (p !== undefined) {
        devant[p] = null;
        devantPosition.delete(op.id);
      }
      supprimes.add(op.id);
      const h = typeof op.id === 'string' ? index.get(op.id) : undefined;
      if (h !== undefined) remplaces.set(h, null);
    }
  }
  const resultat: Enregistrement[] = [];
  for (let i = devant.length - 1; i >= 0; i--) {
    const e = devant[i];
    if (e) resultat.push(e);
  }
  if (!supprimes.size) {
    // Replacements only, the common case: a copy of the list with those places changed.
    const copie = liste.slice();
    for (const [p, r] of remplaces) if (r) copie[p] = r;
    return resultat.length ? resultat.concat(copie) : copie;
  }
  liste.forEach((e, i) => {
    const r = remplaces.get(i);
    if (r === null) return;
    if (r) resultat.push(r);
    else if (!supprimes.has(e.id)) resultat.push(e);
  });
  return resultat;
}

/**
 * The tables with the queue laid over them. `tables` hold no training record when `propres` says so
 * (the host copy of a Secondary device); otherwise they are left out first. A table no queued
 * operation touches is handed back as it is, not copied.
 */
export function superposer(
  tables: Record<string, Enregistrement[]>,
  file: readonly Operation[],
  propres?: { index(table: string): ReadonlyMap<string, number> | undefined },
): Record<string, Enregistrement[]> {
  const parTable = new Map<string, Operation[]>();
  for (const op of file) {
    if (!(op.table in tables)) continue;
    const ops = parTable.get(op.table);
    if (ops) ops.push(op);
    else parTable.set(op.table, [op]);
  }
  const resultat: Record<string, Enregistrement[]> = {};
  for (const [table, liste] of Object.entries(tables)) {
    const reelle = propres ? liste : liste.filter(enregistrementReel);
    const ops = parTable.get(table);
    resultat[table] = ops ? superposerTable(reelle, ops, propres?.index(table)) : reelle;
  }
  return resultat;
}
