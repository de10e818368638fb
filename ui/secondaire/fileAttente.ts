// The offline queue: operations that got no answer from the Wi-Fi host, kept in local storage across
// visits and replayed in order. A missing or unreadable value is an empty queue.
import { CLE_FILE_HORS_LIGNE, type Operation } from './contrat';
import { ecrireCle, lireCle, stockageLocal, type Stockage } from './stockage';

function estOperation(v: unknown): v is Operation {
  if (!v || typeof v !== 'object' || Array.isArray(v)) return false;
  const o = v as Record<string, unknown>;
  return typeof o.op_uuid === 'string' && o.op_uuid !== '' && (o.type === 'upsert' || o.type === 'delete') && typeof o.table === 'string';
}

export interface FileAttente {
  lire(): Operation[];
  ecrire(file: Operation[]): void;
  /** Replaces any queued operation with the same op_uuid and appends this one at the end. */
  ajouter(operation: Operation): Operation[];
  /** Drops every queued operation on `table` whose record has this `id`. */
  abandonner(table: string, id: string): Operation[];
}

export function fileAttente(stockage: Stockage | null = stockageLocal()): FileAttente {
  const lire = (): Operation[] => {
    const texte = lireCle(stockage, CLE_FILE_HORS_LIGNE);
    if (!texte) return [];
    try {
      const lu: unknown = JSON.parse(texte);
      return Array.isArray(lu) ? lu.filter(estOperation) : [];
    } catch {
      return [];
    }
  };
  const ecrire = (file: Operation[]) => {
    ecrireCle(stockage, CLE_FILE_HORS_LIGNE, JSON.stringify(file));
  };
  return {
    lire,
    ecrire,
    ajouter(operation) {
      const file = lire().filter((o) => o.op_uuid !== operation.op_uuid);
      file.push(operation);
      ecrire(file);
      return file;
    },
    abandonner(table, id) {
      const file = lire().filter((o) => !(o.table === table && o.record?.id === id));
      ecrire(file);
      return file;
    },
  };
}
