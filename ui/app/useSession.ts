// The session of this window: start-up (assistant, Lock screen or shell), unlock and lock, the
// automatic lock, the accounts the Lock screen lists, and the structure profile in use.
import { useEffect, useRef, useState } from 'preact/hooks';
import { commande } from '../data/commandes';
import { pontPresent, quandSessionPerdue } from '../lib/hote';
import { structureDepuis, structureParDefaut, type ProfilStructure } from '../lib/montant';
import { useVerrouAutomatique } from '../security/inactivite';
import {
  RAISON_ARRIERE_PLAN, RAISON_DEMARRAGE, RAISON_INACTIVITE, deciderDemarrage, fermerSession, retenirSession,
  type Compte, type SessionOuverte,
} from '../security/session';
import type { Appareil } from './useAppareil';

export interface OptionsSession {
  appareil: Appareil;
  /** Reads the counts again, from unknown: the dashboard waits for them. */
  recompter(): Promise<unknown>;
  /** Every opening of a session lands on the dashboard, in the account's theme. */
  onOuverture(compte: Compte): void;
  /** The window locks: open menus close. */
  onVerrou(): void;
}

export function useSession(o: OptionsSession) {
  const { appareil } = o;
  const { modeSecondaire, infoHote, acces, wifi } = appareil;
  const [pret, setPret] = useState(false);
  const [structureLocale, setStructure] = useState<ProfilStructure>(structureParDefaut);
  // The account of this window (none before set-up), every account for the Lock screen, and the lock.
  const [compteLocal, setCompte] = useState<Compte | null>(null);
  const [comptes, setComptes] = useState<Compte[]>([]);
  const [verrouille, setVerrouille] = useState(false);
  const [raisonVerrou, setRaisonVerrou] = useState('');
  const ouvert = useRef(false);
  const horlogeActivite = useRef(Date.now());
  // On a Secondary device the account and the structure are the Wi-Fi host's.
  const compte = modeSecondaire ? acces.compte : compteLocal;
  const structure = modeSecondaire && wifi.etat ? wifi.etat.structure : structureLocale;

  // A session opens (set-up, unlock, or a reload inside a live session): its structure and counts are
  // read before the shell shows, so the dashboard never stands on counts it does not have yet.
  const ouvrirSession = async (c: Compte) => {
    horlogeActivite.current = Date.now();
    try {
      setStructure(structureDepuis(await commande.lire_structure()));
    } catch {
      /* the defaults stand */
    }
    await o.recompter();
    o.onOuverture(c);
    setCompte(c);
    setRaisonVerrou('');
    setVerrouille(false);
    ouvert.current = true;
  };

  const verrouiller = (raison: string) => {
    if (!ouvert.current) return;
    ouvert.current = false;
    void fermerSession();
    setRaisonVerrou(raison);
    setVerrouille(true);
    o.onVerrou();
    // The Lock screen lists the accounts as they are now.
    commande.comptes_publics<Compte[]>().then((liste) => liste?.length && setComptes(liste), () => undefined);
  };
  const verrouillerRef = useRef(verrouiller);
  verrouillerRef.current = verrouiller;

  // The core refused a command for want of a live session: this window locks.
  useEffect(() => {
    quandSessionPerdue((raison) => verrouillerRef.current(raison || RAISON_DEMARRAGE));
    return () => quandSessionPerdue(null);
  }, []);

  useVerrouAutomatique(compte !== null && !verrouille && pret && !modeSecondaire, horlogeActivite, (r) =>
    verrouiller(r === 'inactivite' ? RAISON_INACTIVITE : RAISON_ARRIERE_PLAN),
  );

  // A Secondary device keeps no household data: its start-up is the detection and the host's answer
  // to the token this tab kept.
  useEffect(() => {
    if (modeSecondaire && acces.pret) setPret(true);
  }, [modeSecondaire, acces.pret]);
  // Start-up: the assistant, the Lock screen or the shell, as the accounts and this window's session say.
  useEffect(() => {
    if (!infoHote || modeSecondaire) return;
    (async () => {
      if (!pontPresent()) {
        setComptes([]);
        setVerrouille(true);
        setRaisonVerrou("L'application de bureau n'est pas disponible.");
        setPret(true);
        return;
      }
      try {
        const d = await deciderDemarrage();
        if (d.face !== 'assistant') {
          setComptes(d.comptes);
          setCompte(d.compte);
        }
        if (d.face === 'verrou') {
          setRaisonVerrou(d.raison);
          setVerrouille(true);
        } else if (d.face === 'shell') {
          await ouvrirSession(d.compte);
        }
      } catch (e) {
        // The accounts could not be read: nothing opens, and the reason is shown.
        setComptes([]);
        setCompte({ id: '', identifiant: '', nom_complet: '', role: '', actif: false });
        setRaisonVerrou(e instanceof Error ? e.message : String(e));
        setVerrouille(true);
      }
      setPret(true);
    })();
  }, [infoHote]);

  return {
    pret,
    compte,
    comptes,
    verrouille,
    raisonVerrou,
    structure,
    /** The profile saved or restored here becomes the one in use. */
    setStructure,
    verrouiller,
    /** The assistant's first account or an unlock: the session is kept for a reload, then opens. */
    ouvrir: async (s: SessionOuverte, premierCompte = false) => {
      if (premierCompte) setComptes([s.compte]);
      retenirSession(s);
      await ouvrirSession(s.compte);
    },
  };
}

export type Session = ReturnType<typeof useSession>;
