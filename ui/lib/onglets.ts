// Keyboard moves of a tab list: arrows go round, Home and End reach the ends.
/** The tab reached from `courant` by a key of the tab list, or none for any other key. */
export function ongletVoisin(onglets: readonly string[], courant: string, touche: string): string | undefined {
  const i = Math.max(0, onglets.indexOf(courant));
  const n = onglets.length;
  switch (touche) {
    case 'ArrowRight':
    case 'ArrowDown':
      return onglets[(i + 1) % n];
    case 'ArrowLeft':
    case 'ArrowUp':
      return onglets[(i - 1 + n) % n];
    case 'Home':
      return onglets[0];
    case 'End':
      return onglets[n - 1];
    default:
      return undefined;
  }
}

/** The attributes of one tab button: only the chosen tab is in the Tab order, arrows reach the rest. */
export function attributsOnglet(id: string, choisi: boolean, panneau: string) {
  return {
    type: 'button' as const,
    role: 'tab' as const,
    id,
    'aria-selected': choisi,
    'aria-controls': panneau,
    tabIndex: choisi ? 0 : -1,
  };
}
