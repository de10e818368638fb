// The offline queue: operations that got no answer from the Wi-Fi host, kept in local storage across
// visits and replayed in order. A missing or unreadable value is an empty queue. Each stored operation
// carries the identifiant of the account that made it: another account logging in on the same browser
// neither sees nor sends it (the host would record it as that other person's), and it waits for its author.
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

type Stockee = Operation & { auteur?: string };

/** `auteur` names the account whose operations this queue reads and writes (none: unattributed ones only). */
export function fileAttente(stockage: Stockage | null = stockageLocal(), auteur: () => string | null = () => null): FileAttente {
  const toutes = (): Stockee[] => {
    const texte = lireCle(stockage, CLE_FILE_HORS_LIGNE);
    if (!texte) return [];
    try {
      const lu: unknown = JSON.parse(texte);
      return Array.isArray(lu) ? lu.filter(estOperation) : [];
    } catch {
      return [];
    }
  };
  const aMoi = (o: Stockee, moi: string | null) => (o.auteur ?? null) === moi;
  const lire = (): Operation[] => {
    const moi = auteur();
    return toutes()
      .filter((o) => aMoi(o, moi))
      .map(({ auteur: _auteur, ...operation }) => operation);
  };
  const ecrire = (file: Operation[]) => {
    const moi = auteur();
    const autres = toutes().filter((o) => !aMoi(o, moi));
    const miennes = file.map((o) => (moi === null ? o : { ...o, auteur: moi }));
    ecrireCle(stockage, CLE_FILE_HORS_LIGNE, JSON.stringify([...autres, ...miennes]));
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
