// Web Storage that may be missing or refuse access (private browsing, storage full): every read and
// write of the Secondary device goes through these, so a refusal never throws into a screen.
export type Stockage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export function stockageSession(): Stockage | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null;
  }
}

export function stockageLocal(): Stockage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export function lireCle(stockage: Stockage | null, cle: string): string | null {
  try {
    return stockage?.getItem(cle) ?? null;
  } catch {
    return null;
  }
}

/** False when the browser refused the write. */
export function ecrireCle(stockage: Stockage | null, cle: string, valeur: string): boolean {
  try {
    if (!stockage) return false;
    stockage.setItem(cle, valeur);
    return true;
  } catch {
    return false;
  }
}

export function retirerCle(stockage: Stockage | null, cle: string): void {
  try {
    stockage?.removeItem(cle);
  } catch {
    /* nothing to forget */
  }
}
