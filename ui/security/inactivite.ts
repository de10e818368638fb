// Inactivity rules: on the principal installation 15 minutes without a click or a key, or 15 minutes
// hidden in the background, lock the window; a Secondary device ends its Wi-Fi session after 5.
import regles from '../../catalogue/regles.json';
import { useEffect, useRef } from 'preact/hooks';

export const LIMITE_INACTIVITE_MS = 900_000;
export const LIMITE_INACTIVITE_SECONDAIRE_MS = regles.wifi.inactivite_appareil_ms;
export const PERIODE_CONTROLE_MS = 15_000;

export type RaisonAutomatique = 'inactivite' | 'arriere_plan';

/**
 * While `actif`, listens to input and to the window being hidden; `horloge` is the activity clock,
 * owned by the caller because only input and the openings of a session reset it.
 */
export function useVerrouAutomatique(
  actif: boolean,
  horloge: { current: number },
  verrouiller: (raison: RaisonAutomatique) => void,
  limite = LIMITE_INACTIVITE_MS,
): void {
  const action = useRef(verrouiller);
  action.current = verrouiller;
  useEffect(() => {
    if (!actif) return;
    let marque: number | null = null;
    const activite = () => {
      horloge.current = Date.now();
    };
    const controle = () => {
      if (Date.now() - horloge.current >= limite) action.current('inactivite');
    };
    const visibilite = () => {
      if (document.visibilityState === 'hidden') {
        marque = Date.now();
        return;
      }
      const depuis = marque;
      marque = null;
      if (depuis !== null && Date.now() - depuis >= limite) action.current('arriere_plan');
    };
    window.addEventListener('pointerdown', activite, true);
    window.addEventListener('keydown', activite, true);
    document.addEventListener('visibilitychange', visibilite);
    const minuterie = window.setInterval(controle, PERIODE_CONTROLE_MS);
    return () => {
      window.removeEventListener('pointerdown', activite, true);
      window.removeEventListener('keydown', activite, true);
      document.removeEventListener('visibilitychange', visibilite);
      window.clearInterval(minuterie);
    };
  }, [actif, horloge, limite]);
}
