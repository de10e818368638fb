// Light and dark themes. The choice is kept twice in local storage: once for the device (the
// theme before anyone logs in) and once per account (each member of the household keeps theirs).

export type Theme = 'clair' | 'sombre';

export const CLE_THEME = 'tavrim-theme';
export const cleThemeCompte = (idCompte: string): string => `${CLE_THEME}-${idCompte}`;

// The window frame keeps the brand colour in both themes.
export const COULEUR_THEME_FENETRE = '#1D3F91';

function stockage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function lireTheme(idCompte?: string): Theme {
  try {
    const s = stockage();
    if (!s) return 'clair';
    if (idCompte) {
      const propre = s.getItem(cleThemeCompte(idCompte));
      if (propre === 'sombre' || propre === 'clair') return propre;
    }
    return s.getItem(CLE_THEME) === 'sombre' ? 'sombre' : 'clair';
  } catch {
    return 'clair';
  }
}

export function appliquerTheme(theme: Theme, idCompte?: string, doc: Document = document): void {
  const racine = doc.documentElement;
  racine.setAttribute('data-theme', theme);
  racine.style.colorScheme = theme === 'sombre' ? 'dark' : 'light';
  poserCouleurFenetre(doc);
  // A full or forbidden storage must not stop the theme from changing on screen.
  try {
    const s = stockage();
    s?.setItem(CLE_THEME, theme);
    if (idCompte) s?.setItem(cleThemeCompte(idCompte), theme);
  } catch {
    /* the choice just is not remembered */
  }
}

export const themeInverse = (theme: Theme): Theme => (theme === 'sombre' ? 'clair' : 'sombre');

function poserCouleurFenetre(doc: Document): void {
  let meta = doc.head.querySelector<HTMLMetaElement>('meta[name="theme-color"]');
  if (!meta) {
    meta = doc.createElement('meta');
    meta.name = 'theme-color';
    doc.head.appendChild(meta);
  }
  meta.content = COULEUR_THEME_FENETRE;
}
