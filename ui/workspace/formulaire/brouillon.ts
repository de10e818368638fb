// The draft of a new record, kept in local storage so that an abandoned form comes back as it was
// left. Storage may be unavailable or full: the draft then silently does nothing.
import type { Enregistrement } from '../../core/catalogue';

export function cleBrouillon(moduleId: string, formation: boolean): string {
  return `tavrim-draft-${moduleId}-${formation ? 'form' : 'op'}`;
}

export function lireBrouillon(moduleId: string, formation: boolean): Enregistrement | null {
  try {
    const brut = localStorage.getItem(cleBrouillon(moduleId, formation));
    if (brut === null) return null;
    const v: unknown = JSON.parse(brut);
    return v && typeof v === 'object' && !Array.isArray(v) ? (v as Enregistrement) : null;
  } catch {
    return null;
  }
}

export function ecrireBrouillon(moduleId: string, formation: boolean, valeurs: Enregistrement): void {
  try {
    localStorage.setItem(cleBrouillon(moduleId, formation), JSON.stringify(valeurs));
  } catch {
    /* no draft this time */
  }
}

export function supprimerBrouillon(moduleId: string, formation: boolean): void {
  try {
    localStorage.removeItem(cleBrouillon(moduleId, formation));
  } catch {
    /* nothing to remove */
  }
}
