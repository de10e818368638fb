// The connected phone's side of the shell: the client's state as a value the screens re-render on,
// the 4-second exchange with the PC while a session is open, and the answer to a Wi-Fi conflict.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import type { EntreeConflit } from '../sync/conflits';
import type { ClientSecondaire, EtatSecondaire, EvenementsSecondaire } from './contrat';

export const PERIODE_SYNCHRONISATION_MS = 4000;

export interface RappelsSession {
  /** Wi-Fi conflict entries to append to the pending list. */
  onConflits(entrees: EntreeConflit[]): void;
  /** The PC ended the session (revoked, expired): the join screen shows this message. */
  onSessionPerdue(message: string): void;
}

export interface SessionSecondaire {
  client: ClientSecondaire | null;
  /** Null outside Secondary mode. */
  etat: EtatSecondaire | null;
  /** "Synchroniser": replay or refresh now (one exchange at a time). */
  synchroniser(): Promise<void>;
  /** Settles the first pending Wi-Fi conflict; the message says what happened. */
  resoudre(entree: EntreeConflit, choix: 'local' | 'distant'): Promise<{ ok: boolean; message: string }>;
}

/**
 * `fabrique` builds the client once Secondary mode is known; the client reports through the events
 * given to it, and the latest callbacks of the shell are the ones called.
 */
export function useSessionSecondaire(
  secondaire: boolean,
  fabrique: (evenements: EvenementsSecondaire) => ClientSecondaire,
  rappels: RappelsSession,
): SessionSecondaire {
  const derniers = useRef(rappels);
  derniers.current = rappels;
  const [etat, setEtat] = useState<EtatSecondaire | null>(null);
  const [client, setClient] = useState<ClientSecondaire | null>(null);

  useEffect(() => {
    if (!secondaire) return;
    const nouveau = fabrique({
      changement: (e) => setEtat(e),
      conflits: (entrees) => derniers.current.onConflits(entrees),
      sessionPerdue: (message) => derniers.current.onSessionPerdue(message),
    });
    setClient(nouveau);
    setEtat(nouveau.etat());
  }, [secondaire]);

  // A slow Wi-Fi must not pile exchanges up: a tick that finds one running lets it finish.
  const enCours = useRef<Promise<void> | null>(null);
  const synchroniser = useCallback(() => {
    if (!client) return Promise.resolve();
    if (!enCours.current)
      enCours.current = client
        .synchroniser()
        .catch(() => undefined)
        .finally(() => {
          enCours.current = null;
        });
    return enCours.current;
  }, [client]);

  const connecte = etat?.connecte === true && etat.compte !== null;
  useEffect(() => {
    if (!connecte) return;
    const minuterie = setInterval(() => void synchroniser(), PERIODE_SYNCHRONISATION_MS);
    return () => clearInterval(minuterie);
  }, [connecte, synchroniser]);

  const resoudre = useCallback(
    async (entree: EntreeConflit, choix: 'local' | 'distant') => {
      if (!client) return { ok: false, message: 'Session Wi-Fi non active.' };
      return client.resoudreConflit(entree, choix);
    },
    [client],
  );

  return { client, etat, synchroniser, resoudre };
}
