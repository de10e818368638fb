// Back requests: the shell's Retour button and the phone's back key reach what is open inside a
// screen before the shell moves. Whatever can close on back (a calendar, a sub-view, a dialog)
// registers here while it is open; the shell asks each level in its turn.
import { useEffect, useRef } from 'preact/hooks';

/** Closes something and says so; false: nothing of this handler's was open. */
export type GestionnaireRetour = () => boolean;

/**
 * 'saisie': a field's pop-up (the date calendar), asked before the shell's own dialog and panels;
 * 'ecran': the screen's views and dialogs, asked once the shell closed none of its own.
 */
export type NiveauRetour = 'saisie' | 'ecran';

const inscrits: Record<NiveauRetour, Set<GestionnaireRetour>> = { saisie: new Set(), ecran: new Set() };

export function inscrireRetour(niveau: NiveauRetour, gestionnaire: GestionnaireRetour): () => void {
  inscrits[niveau].add(gestionnaire);
  return () => {
    inscrits[niveau].delete(gestionnaire);
  };
}

/** Every handler of the level is asked; true when one of them closed something. */
export function demanderRetour(niveau: NiveauRetour): boolean {
  let pris = false;
  for (const g of [...inscrits[niveau]]) if (g()) pris = true;
  return pris;
}

/** Registers the latest `gestionnaire` while `actif`. */
export function useRetour(niveau: NiveauRetour, gestionnaire: GestionnaireRetour, actif = true): void {
  const courant = useRef(gestionnaire);
  courant.current = gestionnaire;
  useEffect(() => (actif ? inscrireRetour(niveau, () => courant.current()) : undefined), [niveau, actif]);
}

/** Escape, unless a dialog or a pop-up that answered the key first marked it handled. */
export function useEchap(gestionnaire: GestionnaireRetour): void {
  const courant = useRef(gestionnaire);
  courant.current = gestionnaire;
  useEffect(() => {
    const echap = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && !e.defaultPrevented && courant.current()) e.preventDefault();
    };
    window.addEventListener('keydown', echap);
    return () => window.removeEventListener('keydown', echap);
  }, []);
}
