// The device's page layout choices: orientation per document type and each module's table layout.
// They live in Web Storage, never in the store: a missing, full or refused storage falls back to the
// defaults and a failed write is ignored, so a document is never stopped by them.
import type { TypeChamp } from '../core/catalogue';
import {
  ALIGNEMENTS_H,
  ALIGNEMENTS_V,
  DENSITES,
  orientationValide,
  type AlignementH,
  type AlignementV,
  type Densite,
  type DispositionCellule,
  type Orientation,
} from './types';

export const CLE_ORIENTATIONS = 'tavrim-doc-orientation-v1';
export const CLE_DISPOSITIONS = 'tavrim-table-align-v1';
/** Row id of the header row in cell keys. */
export const LIGNE_ENTETE = '__header__';

export type CleOrientation = 'fiche' | 'liste' | 'vierge' | 'contrat' | 'derniere';
export type Orientations = Record<CleOrientation, Orientation>;
export const CLES_ORIENTATION: readonly CleOrientation[] = ['fiche', 'liste', 'vierge', 'contrat', 'derniere'];

/** Recommended orientation of a document type. */
export function orientationRecommandee(type: string): Orientation {
  return type === 'liste' || type === 'vierge' ? 'landscape' : 'portrait';
}

function stockage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function lireJson(cle: string): unknown {
  try {
    const texte = stockage()?.getItem(cle);
    return texte == null ? undefined : JSON.parse(texte);
  } catch {
    return undefined;
  }
}

function ecrire(cle: string, valeur: unknown): void {
  try {
    stockage()?.setItem(cle, JSON.stringify(valeur));
  } catch {
    /* full or refused storage: the choice holds until the screen is entered again */
  }
}

const estObjet = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

/** Each key's stored value when it is exactly `portrait` or `landscape`, else its default. */
export function normaliserOrientations(brut: unknown): Orientations {
  const source = estObjet(brut) ? brut : {};
  const res = {} as Orientations;
  for (const cle of CLES_ORIENTATION) {
    const v = source[cle];
    res[cle] = orientationValide(v) ? v : orientationRecommandee(cle);
  }
  return res;
}

export function lireOrientations(): Orientations {
  return normaliserOrientations(lireJson(CLE_ORIENTATIONS));
}

export function orientationDe(type: CleOrientation): Orientation {
  return lireOrientations()[type];
}

/** The type and `derniere` take the new value; the whole object is written back at once. */
export function definirOrientation(type: CleOrientation, orientation: Orientation): Orientations {
  const res = { ...lireOrientations(), [type]: orientation, derniere: orientation };
  ecrire(CLE_ORIENTATIONS, res);
  return res;
}

export function reinitialiserOrientations(): Orientations {
  try {
    stockage()?.removeItem(CLE_ORIENTATIONS);
  } catch {
    /* ignored, as every write */
  }
  return normaliserOrientations(undefined);
}

// --- Table layout ---

export interface Surcharge {
  h?: AlignementH;
  v?: AlignementV;
  pad?: Densite;
}

export interface DispositionTableau {
  densiteGlobale: Densite;
  colonnes: Record<string, Surcharge>;
  cellules: Record<string, Surcharge>;
}

export const dispositionParDefaut = (): DispositionTableau => ({ densiteGlobale: 'normal', colonnes: {}, cellules: {} });

export const cleCellule = (idLigne: string, cleChamp: string): string => `${idLigne}::${cleChamp}`;

/** Keeps only the valid properties; an override left empty gives null. */
function normaliserSurcharge(brut: unknown): Surcharge | null {
  if (!estObjet(brut)) return null;
  const s: Surcharge = {};
  if ((ALIGNEMENTS_H as readonly unknown[]).includes(brut.h)) s.h = brut.h as AlignementH;
  if ((ALIGNEMENTS_V as readonly unknown[]).includes(brut.v)) s.v = brut.v as AlignementV;
  if ((DENSITES as readonly unknown[]).includes(brut.pad)) s.pad = brut.pad as Densite;
  return Object.keys(s).length ? s : null;
}

function normaliserSurcharges(brut: unknown): Record<string, Surcharge> {
  const res: Record<string, Surcharge> = {};
  if (!estObjet(brut)) return res;
  for (const [cle, valeur] of Object.entries(brut)) {
    const s = normaliserSurcharge(valeur);
    if (s) res[cle] = s;
  }
  return res;
}

export function normaliserDisposition(brut: unknown): DispositionTableau {
  if (!estObjet(brut)) return dispositionParDefaut();
  return {
    densiteGlobale: (DENSITES as readonly unknown[]).includes(brut.densiteGlobale)
      ? (brut.densiteGlobale as Densite)
      : 'normal',
    colonnes: normaliserSurcharges(brut.colonnes),
    cellules: normaliserSurcharges(brut.cellules),
  };
}

/** The whole stored object: unreadable text or a non-object gives no layouts at all. */
export function lireDispositions(): Record<string, DispositionTableau> {
  const brut = lireJson(CLE_DISPOSITIONS);
  const res: Record<string, DispositionTableau> = {};
  if (!estObjet(brut)) return res;
  for (const [id, d] of Object.entries(brut)) res[id] = normaliserDisposition(d);
  return res;
}

export function dispositionDe(idModule: string): DispositionTableau {
  return lireDispositions()[idModule] ?? dispositionParDefaut();
}

/** Normalises and writes the module's layout; other modules are untouched. */
export function enregistrerDisposition(idModule: string, disposition: DispositionTableau): DispositionTableau {
  const propre = normaliserDisposition(disposition);
  ecrire(CLE_DISPOSITIONS, { ...lireDispositions(), [idModule]: propre });
  return propre;
}

export function reinitialiserDisposition(idModule: string): DispositionTableau {
  return enregistrerDisposition(idModule, dispositionParDefaut());
}

export function avecDensite(d: DispositionTableau, densite: Densite): DispositionTableau {
  return { ...d, densiteGlobale: densite };
}

export function avecSurchargeColonne(d: DispositionTableau, cleChamp: string, partielle: Surcharge): DispositionTableau {
  return { ...d, colonnes: { ...d.colonnes, [cleChamp]: { ...d.colonnes[cleChamp], ...partielle } } };
}

export function avecSurchargeCellule(
  d: DispositionTableau,
  idLigne: string,
  cleChamp: string,
  partielle: Surcharge,
): DispositionTableau {
  const cle = cleCellule(idLigne, cleChamp);
  return { ...d, cellules: { ...d.cellules, [cle]: { ...d.cellules[cle], ...partielle } } };
}

export function nombrePersonnalisations(d: DispositionTableau): number {
  return Object.keys(d.cellules).length + Object.keys(d.colonnes).length + (d.densiteGlobale !== 'normal' ? 1 : 0);
}

const MOTS_NUMERIQUES_CALCULE = [
  'total', 'reste', 'valeur', 'montant', 'cout', 'recette', 'solde', 'net', 'brut', 'prix', 'part', 'ecart',
  'arriere', 'avance', 'moyenne', 'note', 'taux', 'qte', 'quantite', 'nb', 'nombre',
];
const MOTS_NUMERIQUES_AUTRES = [
  'montant', 'prix', 'total', 'reste', 'solde', 'tarif', 'cout', 'recette', 'salaire', 'frais', 'ecolage',
  'acompte', 'versement', 'qte', 'quantite', 'moyenne',
];
const DEBUTS_CODE = /^(code|ref|reference|numero|num|matricule|immatriculation|prefixe|identifiant|id(?![a-z0-9_]))/;

/** Numbers to the right; dates, statuses and codes centred; the rest to the left. */
export function alignementParDefaut(cleChamp: string, type: TypeChamp | string | undefined): AlignementH {
  const cle = cleChamp.toLowerCase();
  const contient = (mots: readonly string[]) => mots.some((m) => cle.includes(m));
  if (type === 'montant' || type === 'decimal' || type === 'entier') return 'right';
  if (type === 'calcule' ? contient(MOTS_NUMERIQUES_CALCULE) : contient(MOTS_NUMERIQUES_AUTRES)) return 'right';
  if (type === 'date' || type === 'statut') return 'center';
  if (DEBUTS_CODE.test(cle.trim())) return 'center';
  if (contient(['date', 'statut', 'etat'])) return 'center';
  return 'left';
}

export function dispositionEffective(
  d: DispositionTableau,
  idLigne: string,
  cleChamp: string,
  type: TypeChamp | string | undefined,
): DispositionCellule {
  const cellule = d.cellules[cleCellule(idLigne, cleChamp)] ?? {};
  const colonne = d.colonnes[cleChamp] ?? {};
  return {
    h: cellule.h ?? colonne.h ?? alignementParDefaut(cleChamp, type),
    v: cellule.v ?? colonne.v ?? 'middle',
    pad: cellule.pad ?? colonne.pad ?? d.densiteGlobale ?? 'normal',
  };
}

/** On-screen and HTML padding of each level, vertical then horizontal, in pixels. */
export const PADDING_ECRAN_PX: Readonly<Record<Densite, { v: number; h: number }>> = {
  compact: { v: 6, h: 9 },
  normal: { v: 10, h: 12 },
  confort: { v: 14, h: 16 },
};
