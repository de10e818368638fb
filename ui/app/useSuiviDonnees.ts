// The household's counts for the dashboard, and the local Wi-Fi sharing seen from the desktop: a change
// made here is handed to the devices without waiting for the next cycle, and writes the devices made
// reload the counts and the open list.
import { useCallback, useEffect, useState } from 'preact/hooks';
import { commande } from '../data/commandes';
import type { SourceDonnees } from '../data/source';

export interface OptionsSuivi {
  source: SourceDonnees;
  /** A desktop session is open on this window: the sharing's activity is followed. */
  partageSuivi: boolean;
  /** On a phone, the version of the PC's tables last received; null before any. */
  versionTables: number | null;
}

export function useSuiviDonnees({ source, partageSuivi, versionTables }: OptionsSuivi) {
  // Unknown (null) until the core answered: the dashboard offers samples only over a store known empty.
  const [compteurs, setCompteurs] = useState<Record<string, number> | null>(null);
  const [ecrituresAppareils, setEcrituresAppareils] = useState(0);

  const compterMaintenant = useCallback(
    () => source.compter().then((r) => {
      if (r.ok) setCompteurs(r.valeur);
    }),
    [source],
  );
  const rafraichirCompteurs = useCallback(() => {
    void compterMaintenant();
  }, [compterMaintenant]);
  // On a phone the counts follow the PC's tables as they arrive.
  useEffect(() => {
    if (versionTables !== null) rafraichirCompteurs();
  }, [versionTables, rafraichirCompteurs]);

  const donneesChangees = useCallback(() => {
    rafraichirCompteurs();
    if (partageSuivi) commande.tirer_partage_wifi().catch(() => undefined);
  }, [rafraichirCompteurs, partageSuivi]);
  useEffect(() => {
    if (!partageSuivi) return;
    let vu: number | null = null;
    const lire = () =>
      commande.activite_partage_wifi<{ actif: boolean; ecritures_appareils: number }>().then((a) => {
        if (vu !== null && a.ecritures_appareils !== vu) {
          setEcrituresAppareils(a.ecritures_appareils);
          rafraichirCompteurs();
        }
        vu = a.ecritures_appareils;
      }, () => undefined);
    void lire();
    const minuterie = setInterval(lire, 2000);
    return () => clearInterval(minuterie);
  }, [partageSuivi, rafraichirCompteurs]);

  return {
    compteurs,
    rafraichirCompteurs,
    donneesChangees,
    /** A session opens: the counts are unknown until read again. */
    recompter: () => {
      setCompteurs(null);
      return compterMaintenant();
    },
    /** Grows when writes made elsewhere reached the store: the open list reads again. */
    ecrituresExternes: source.secondaire ? (versionTables ?? 0) : ecrituresAppareils,
  };
}

export type SuiviDonnees = ReturnType<typeof useSuiviDonnees>;
