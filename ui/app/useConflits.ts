// Pending sync conflicts, oldest first, and the Team screen's message line: in memory only, the next
// import of the same package brings the conflicts back.
import { useCallback, useState } from 'preact/hooks';
import { commande } from '../data/commandes';
import type { EntreeConflit } from '../sync/conflits';
import type { Appareil } from './useAppareil';

export function useConflits() {
  const [conflits, setConflits] = useState<EntreeConflit[]>([]);
  const [messageEquipe, setMessageEquipe] = useState('');
  const ajouter = useCallback((entrees: EntreeConflit[]) => setConflits((avant) => [...avant, ...entrees]), []);
  const reporter = useCallback(() => setConflits([]), []);

  /** Applies the choice for the first entry; it leaves the list only when that succeeded. */
  const resoudre = async (
    entree: EntreeConflit,
    choix: 'local' | 'distant',
    appareil: Appareil,
    donneesChangees: () => void,
  ) => {
    if (entree.source === 'wifi' && appareil.source.secondaire) {
      // The client drops the record's queued writes and reloads; a forced write that found no
      // network leaves them queued, and its message says so.
      const r = await appareil.wifi.resoudre(entree, choix);
      setConflits((avant) => avant.slice(1));
      appareil.setMessageWifi(r.message);
      return;
    }
    try {
      const r = await commande.resoudre_conflit<{ message: string }>({ table: entree.table, id: entree.id, choix });
      setConflits((avant) => avant.slice(1));
      setMessageEquipe(r.message);
      donneesChangees();
    } catch (e) {
      // The entry stays: nothing was written.
      setMessageEquipe(e instanceof Error ? e.message : String(e));
    }
  };

  return { conflits, messageEquipe, setMessageEquipe, ajouter, reporter, resoudre };
}

export type Conflits = ReturnType<typeof useConflits>;
