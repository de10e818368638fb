// The theme and the form display settings in use: each account keeps its own, and before anyone logs
// in (or while locked) the device's own choices apply.
import { useLayoutEffect, useState } from 'preact/hooks';
import { appliquerAffichage, lireAffichage, type AffichageFormulaire } from '../lib/affichage';
import { appliquerTheme, lireTheme, type Theme } from '../lib/theme';

export function useApparence(telephone: boolean, idCompte: string | undefined) {
  const [theme, setTheme] = useState<Theme>(() => lireTheme());
  const [affichage, setAffichage] = useState<AffichageFormulaire>(() => lireAffichage(telephone));
  // Applied with the drawing, so that an account never shows for a moment in another's theme.
  useLayoutEffect(() => appliquerTheme(theme, idCompte), [theme, idCompte]);
  // Each layout keeps its own pair.
  useLayoutEffect(() => {
    setAffichage(appliquerAffichage(lireAffichage(telephone, idCompte), telephone, idCompte));
  }, [telephone, idCompte]);
  return {
    theme,
    affichage,
    /** A session opens in its account's theme. */
    themeDuCompte: (id?: string) => setTheme(lireTheme(id)),
    basculerTheme: () => setTheme((t) => (t === 'clair' ? 'sombre' : 'clair')),
    changerAffichage: (valeurs: AffichageFormulaire, personnalise?: boolean) =>
      setAffichage(appliquerAffichage(valeurs, telephone, idCompte, personnalise)),
  };
}
