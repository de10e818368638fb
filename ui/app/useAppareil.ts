// What this page runs on: the desktop application, or a Secondary device joined to a Wi-Fi host. The
// answer chooses the data source and the course's store; on a Secondary device the account and the
// structure are the host's.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { sourcePrincipale } from '../data/principal';
import type { SourceDonnees } from '../data/source';
import { sourceFormationPrincipale } from '../formation/source';
import { creerClientSecondaire } from '../secondaire/client';
import { apprenantDe, magasinAppareil, sourceFormationSecondaire } from '../secondaire/formation';
import { sourceSecondaire } from '../secondaire/source';
import { useSessionSecondaire } from '../secondaire/useSessionSecondaire';
import { useAccesSecondaire, useDetectionSecondaire } from '../secondaire/useSecondaire';
import type { Compte } from '../security/session';
import type { EntreeConflit } from '../sync/conflits';

export interface RappelsAppareil {
  onConflits(entrees: EntreeConflit[]): void;
  /** A Secondary device's session opened: the shell starts on the dashboard. */
  onOuverture(compte: Compte): void;
}

export function useAppareil(rappels: RappelsAppareil) {
  // Whether this page is a Secondary device is known before anything else starts.
  const infoHote = useDetectionSecondaire();
  const modeSecondaire = infoHote?.estSecondaire === true;
  const wifi = useSessionSecondaire(modeSecondaire, creerClientSecondaire, {
    onConflits: (entrees) => rappels.onConflits(entrees),
    onSessionPerdue: (message) => acces.sessionPerdue(message),
  });
  const acces = useAccesSecondaire(wifi, { onOuverture: (c) => rappels.onOuverture(c) });
  const principale = useMemo(() => sourcePrincipale(), []);
  // A phone's training records and results stay in its own store, for the module screens and the course.
  const magasin = useMemo(() => (wifi.client ? magasinAppareil() : null), [wifi.client]);
  const sourceWifi = useMemo(
    () => (wifi.client && magasin ? sourceSecondaire(wifi.client, magasin) : null),
    [wifi.client, magasin],
  );
  const source: SourceDonnees = sourceWifi ?? principale;
  const sourceFormation = useMemo(
    () =>
      wifi.client && magasin
        ? sourceFormationSecondaire(() => apprenantDe(wifi.client?.etat().compte ?? null), magasin)
        : sourceFormationPrincipale(),
    [wifi.client, magasin],
  );
  // The banner's result line belongs to its session: the next login starts without it.
  const [messageWifi, setMessageWifi] = useState('');
  const connecteWifi = wifi.etat?.connecte === true;
  useEffect(() => {
    if (!connecteWifi) setMessageWifi('');
  }, [connecteWifi]);
  // On a phone the counts follow the PC's tables as they arrive.
  const versionTables = wifi.etat?.tables ? wifi.etat.versionTables : null;

  return { infoHote, modeSecondaire, wifi, acces, source, sourceFormation, messageWifi, setMessageWifi, versionTables };
}

export type Appareil = ReturnType<typeof useAppareil>;
