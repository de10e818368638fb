// After a save the keyboard goes on from the saved row, not from the page's body.

const ESSAIS = 20;
const PAS_MS = 50;

function cibleLigne(id: string): HTMLElement | null {
  if (!id) return null;
  const ligne = document.querySelector<HTMLElement>(`.tavrim-liste tbody tr[data-id="${CSS.escape(id)}"]`);
  return ligne?.querySelector<HTMLElement>('.tavrim-colonne-actions button, .tavrim-actions-ligne button') ?? null;
}

/**
 * Focuses the saved record's first row action once the reloaded list shows it, or the module's
 * heading when the row is not on screen (filtered out, or beyond the rendered rows).
 */
export function focaliserApresEnregistrement(id: string, essai = 0): void {
  setTimeout(() => {
    const ligne = cibleLigne(id);
    if (ligne) {
      ligne.focus();
      return;
    }
    if (essai < ESSAIS) {
      focaliserApresEnregistrement(id, essai + 1);
      return;
    }
    const titre = document.querySelector<HTMLElement>('.tavrim-titre-module');
    if (titre && !titre.contains(document.activeElement)) {
      titre.tabIndex = -1;
      titre.focus({ preventScroll: true });
    }
  }, essai === 0 ? 0 : PAS_MS);
}
