// Form display settings: the height of inputs and the gap under their labels. Kept in local storage
// once for the device and once per account, separately for the phone layout and the standard one.

export interface AffichageFormulaire {
  hauteurChampPx: number;
  espacementLibellePx: number;
}

interface AffichageStocke extends AffichageFormulaire {
  personnaliseParUtilisateur: boolean;
  versionSchema: 2;
}

export const BORNES_HAUTEUR = { min: 40, max: 56 } as const;
export const BORNES_ECART = { min: 2, max: 16 } as const;

const CLE_STANDARD = 'tavrim-form-affichage';
const CLE_TELEPHONE = 'tavrim-form-affichage-android';

export const cleAffichage = (telephone: boolean, idCompte?: string): string => {
  const base = telephone ? CLE_TELEPHONE : CLE_STANDARD;
  return idCompte ? `${base}-${idCompte}` : base;
};

export function affichageParDefaut(telephone: boolean): AffichageFormulaire {
  return telephone ? { hauteurChampPx: 40, espacementLibellePx: 2 } : { hauteurChampPx: 44, espacementLibellePx: 8 };
}

function borner(valeur: unknown, bornes: { min: number; max: number }, defaut: number): number {
  const n = typeof valeur === 'number' ? valeur : typeof valeur === 'string' && valeur.trim() ? Number(valeur) : NaN;
  if (!Number.isFinite(n)) return defaut;
  return Math.min(bornes.max, Math.max(bornes.min, Math.round(n)));
}

/** Both numbers within their bounds; one that is not a number takes the layout's default. */
export function bornerAffichage(valeurs: Partial<Record<keyof AffichageFormulaire, unknown>>, telephone: boolean): AffichageFormulaire {
  const d = affichageParDefaut(telephone);
  return {
    hauteurChampPx: borner(valeurs.hauteurChampPx, BORNES_HAUTEUR, d.hauteurChampPx),
    espacementLibellePx: borner(valeurs.espacementLibellePx, BORNES_ECART, d.espacementLibellePx),
  };
}

function stockage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function lireObjet(s: Storage, cle: string): Record<string, unknown> | null {
  const texte = s.getItem(cle);
  if (texte === null) return null;
  try {
    const v = JSON.parse(texte);
    return v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

function ecrire(s: Storage, cles: string[], valeurs: AffichageFormulaire, personnalise: boolean): void {
  const stocke: AffichageStocke = { ...valeurs, personnaliseParUtilisateur: personnalise, versionSchema: 2 };
  for (const cle of cles) {
    try {
      s.setItem(cle, JSON.stringify(stocke));
    } catch {
      /* a full or forbidden storage: the values apply on screen, unremembered */
    }
  }
}

const clesAEcrire = (telephone: boolean, idCompte?: string) =>
  idCompte ? [cleAffichage(telephone), cleAffichage(telephone, idCompte)] : [cleAffichage(telephone)];

export function lireAffichage(telephone: boolean, idCompte?: string): AffichageFormulaire {
  try {
    const s = stockage();
    if (!s) return affichageParDefaut(telephone);
    const stocke = (idCompte ? lireObjet(s, cleAffichage(telephone, idCompte)) : null) ?? lireObjet(s, cleAffichage(telephone));
    if (!stocke) return affichageParDefaut(telephone);
    // The standard pair once stored on a phone by older builds gives way to the compact phone pair,
    // unless the user chose it on purpose.
    if (telephone && stocke.hauteurChampPx === 44 && stocke.espacementLibellePx === 8 && stocke.personnaliseParUtilisateur !== true) {
      const compact = affichageParDefaut(true);
      ecrire(s, clesAEcrire(true, idCompte), compact, false);
      return compact;
    }
    return bornerAffichage(stocke, telephone);
  } catch {
    return affichageParDefaut(telephone);
  }
}

/**
 * Puts the values on the page and remembers them for the device and the account. `personnalise`
 * says whether the user chose them (the sliders) or not (the reset); without it the stored mark stays.
 */
export function appliquerAffichage(
  valeurs: Partial<Record<keyof AffichageFormulaire, unknown>>,
  telephone: boolean,
  idCompte?: string,
  personnalise?: boolean,
  doc: Document = document,
): AffichageFormulaire {
  const bornees = bornerAffichage(valeurs, telephone);
  const style = doc.documentElement.style;
  style.setProperty('--tavrim-field-height', `${bornees.hauteurChampPx}px`);
  style.setProperty('--tavrim-label-gap', `${bornees.espacementLibellePx}px`);
  try {
    const s = stockage();
    if (s) {
      const cle = idCompte ? cleAffichage(telephone, idCompte) : cleAffichage(telephone);
      const marque = personnalise ?? lireObjet(s, cle)?.personnaliseParUtilisateur === true;
      ecrire(s, clesAEcrire(telephone, idCompte), bornees, marque);
    }
  } catch {
    /* unremembered */
  }
  return bornees;
}
