// Start-up and access of a Secondary device, as the application shell sees them: the detection runs
// before anything else (in that mode the principal's store is never opened); a token kept by this tab
// is offered to the host once; the join screen stands while no account is current. Logout, the
// 5-minute rules and the host ending the session all come back to the join screen with their message.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Compte } from '../security/session';
import { LIMITE_INACTIVITE_SECONDAIRE_MS, useVerrouAutomatique } from '../security/inactivite';
import { creerApiWifi, libelleAppareil, type ApiWifi } from './api';
import type { ClientSecondaire, EtatSecondaire, InfoHote } from './contrat';
import { detecterSecondaire } from './detection';

export const MESSAGE_DECONNEXION = "Vous avez été déconnecté de l'équipe.";
export const MESSAGE_INACTIVITE = "Session Wi-Fi expirée après 5 minutes d'inactivité.";
export const MESSAGE_ARRIERE_PLAN = "Session Wi-Fi fermée après 5 minutes d'inactivité.";

/** The detection's answer; null while it runs. */
export function useDetectionSecondaire(): InfoHote | null {
  const [info, setInfo] = useState<InfoHote | null>(null);
  useEffect(() => {
    let fini = false;
    void detecterSecondaire().then((i) => !fini && setInfo(i));
    return () => {
      fini = true;
    };
  }, []);
  return info;
}

export interface AccesSecondaire {
  /** The token kept by this tab has had the host's answer (or there was none): the face can be chosen. */
  pret: boolean;
  /** The account working on this device, once logged in. */
  compte: Compte | null;
  /** What the join screen shows first: why the last session ended. */
  message: string;
  api: ApiWifi;
  libelleAppareil: string;
  /** The host ended the session (revoked, expired). */
  sessionPerdue(message: string): void;
  /** The join screen's connected action. */
  connecter(jeton: string, compte: Compte, structure: unknown): Promise<void>;
  /** Ends the Wi-Fi session; the join screen shows `message`. */
  deconnecter(message?: string): Promise<void>;
}

export interface RappelsAcces {
  /** A session has just opened for this account (login, or the kept token accepted). */
  onOuverture(compte: Compte): void;
}

export function useAccesSecondaire(
  wifi: { client: ClientSecondaire | null; etat: EtatSecondaire | null },
  rappels: RappelsAcces,
): AccesSecondaire {
  const suite = useRef(rappels);
  suite.current = rappels;
  const { client } = wifi;
  const [pret, setPret] = useState(false);
  const [message, setMessage] = useState('');
  // Only input and the opening of a session move it; the 5-minute rules read it.
  const horloge = useRef(Date.now());

  useEffect(() => {
    if (!client) return;
    let fini = false;
    void client.reprendre().then((r) => {
      if (fini) return;
      const compte = client.etat().compte;
      if (r.ok && compte) {
        horloge.current = Date.now();
        suite.current.onOuverture(compte);
      } else if (r.erreur) setMessage(r.erreur);
      setPret(true);
    });
    return () => {
      fini = true;
    };
  }, [client]);

  const compte = wifi.etat?.connecte ? wifi.etat.compte : null;

  const deconnecter = async (m = MESSAGE_DECONNEXION) => {
    if (!client) return;
    setMessage(m);
    await client.deconnecter();
  };
  const fin = useRef(deconnecter);
  fin.current = deconnecter;
  useVerrouAutomatique(
    client !== null && compte !== null,
    horloge,
    (r) => void fin.current(r === 'inactivite' ? MESSAGE_INACTIVITE : MESSAGE_ARRIERE_PLAN),
    LIMITE_INACTIVITE_SECONDAIRE_MS,
  );

  const api = useMemo(() => creerApiWifi(), []);
  const libelle = useMemo(() => libelleAppareil(typeof navigator === 'undefined' ? '' : navigator.userAgent), []);

  return {
    pret,
    compte,
    message,
    api,
    libelleAppareil: libelle,
    sessionPerdue: setMessage,
    async connecter(jeton, c, structure) {
      if (!client) return;
      horloge.current = Date.now();
      setMessage('');
      suite.current.onOuverture(c);
      await client.connecter(jeton, c, structure);
    },
    deconnecter,
  };
}
