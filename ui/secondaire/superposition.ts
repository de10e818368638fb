// The tables a Secondary device shows: the host's module tables, with the operations still waiting in
// the offline queue laid over them in queue order, so an offline edit shows at once.
import { CATALOGUE, type Enregistrement } from '../core/catalogue';
import type { Operation } from './contrat';

function estObjet(v: unknown): v is Enregistrement {
  return !!v && typeof v === 'object' && !Array.isArray(v);
}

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

/**
 * An upsert replaces the record with its id, or goes first when new; a delete removes the record.
 * Training records never travel to the host, so none is shown from its tables.
 */
export function superposer(
  tables: Record<string, Enregistrement[]>,
  file: readonly Operation[],
): Record<string, Enregistrement[]> {
  const resultat: Record<string, Enregistrement[]> = {};
  for (const [table, liste] of Object.entries(tables)) resultat[table] = liste.filter((e) => e.est_formation !== true);
  for (const op of file) {
    const liste = resultat[op.table];
    if (!liste) continue;
    if (op.type === 'upsert' && estObjet(op.record) && op.record.est_formation !== true) {
      const id = op.record.id;
      const position = liste.findIndex((e) => e.id === id);
      if (position >= 0) liste[position] = op.record;
      else liste.unshift(op.record);
    } else if (op.type === 'delete') {
      resultat[op.table] = liste.filter((e) => e.id !== op.id);
    }
  }
  return resultat;
}
