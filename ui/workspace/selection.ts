// Ticked records. The selection outlives changes of search and filter: what was ticked under one
// filter stays ticked when the filter is cleared, and is exactly what "Supprimer" deletes.
import { useMemo, useState } from 'preact/hooks';
import type { Enregistrement } from '../core/catalogue';

export interface SelectionListe {
  ids: ReadonlySet<string>;
  /** The header box: every displayed record is ticked (and there is at least one). */
  toutCoche: boolean;
  basculer(id: string): void;
  basculerTout(): void;
  vider(): void;
  retirer(ids: readonly string[]): void;
  /** Keeps only the ids still present after a reload. */
  garderExistants(enregistrements: readonly Enregistrement[]): void;
}

export function toutCoche(ids: ReadonlySet<string>, affichees: readonly Enregistrement[]): boolean {
  return affichees.length > 0 && affichees.every((e) => ids.has(String(e.id)));
}

/** Ticks every displayed record, or, when they all are, unticks everything. */
export function apresBasculerTout(ids: ReadonlySet<string>, affichees: readonly Enregistrement[]): Set<string> {
  return toutCoche(ids, affichees) ? new Set() : new Set(affichees.map((e) => String(e.id)));
}

export function useSelection(affichees: readonly Enregistrement[]): SelectionListe {
  const [ids, setIds] = useState<ReadonlySet<string>>(() => new Set());
  const coche = useMemo(() => toutCoche(ids, affichees), [ids, affichees]);
  return {
    ids,
    toutCoche: coche,
    basculer: (id) =>
      setIds((avant) => {
        const apres = new Set(avant);
        if (apres.has(id)) apres.delete(id);
        else apres.add(id);
        return apres;
      }),
    basculerTout: () => setIds((avant) => apresBasculerTout(avant, affichees)),
    vider: () => setIds(new Set()),
    retirer: (retires) =>
      setIds((avant) => {
        const apres = new Set(avant);
        for (const id of retires) apres.delete(id);
        return apres;
      }),
    garderExistants: (enregistrements) =>
      setIds((avant) => {
        if (avant.size === 0) return avant;
        const presents = new Set(enregistrements.map((e) => String(e.id)));
        const apres = new Set([...avant].filter((id) => presents.has(id)));
        return apres.size === avant.size ? avant : apres;
      }),
  };
}
