// What a document is made of: the request every A4 document starts from, and the fixed page profiles.
import type { ProfilStructure } from '../lib/montant';

export type Orientation = 'portrait' | 'landscape';
export type TypeDocument = 'fiche' | 'liste' | 'vierge';
export type AlignementH = 'left' | 'center' | 'right';
export type AlignementV = 'top' | 'middle' | 'bottom';
export type Densite = 'compact' | 'normal' | 'confort';

export const ORIENTATIONS: readonly Orientation[] = ['portrait', 'landscape'];
export const ALIGNEMENTS_H: readonly AlignementH[] = ['left', 'center', 'right'];
export const ALIGNEMENTS_V: readonly AlignementV[] = ['top', 'middle', 'bottom'];
export const DENSITES: readonly Densite[] = ['compact', 'normal', 'confort'];

/** Horizontal alignment, vertical alignment and padding level of one table cell. */
export interface DispositionCellule {
  h: AlignementH;
  v: AlignementV;
  pad: Densite;
}

/** Everything the builder needs for one document, already formatted as text. */
export interface RequeteDocument {
  titre: string;
  reference?: string;
  dateDocument: string;
  structure: ProfilStructure;
  entetes: string[];
  lignes: string[][];
  ligneTotaux?: string[];
  alignements?: AlignementH[];
  alignementsEntetes?: DispositionCellule[];
  alignementsCellules?: DispositionCellule[][];
  densiteTableau?: Densite;
  largeursColonnes?: string[];
  /** Columns read whole (dates, codes, amounts, short choices): sized by their content, never broken. */
  colonnesEntieres?: boolean[];
  /** The first column is an empty box per line, to tick by hand (a shopping list at the market). */
  caseACocher?: boolean;
  signable: boolean;
  /** A second signature line on the left, for the person who receives (a pay slip's employee). */
  signatureBeneficiaire?: string;
  orientation?: Orientation;
}

export interface ProfilPage {
  /** Page width and height in points. */
  largeurPt: number;
  hauteurPt: number;
  /** Left, top and right page margin. */
  margePt: number;
  /** Bottom margin, which leaves room for the footer. */
  margeBasPt: number;
  largeurUtilePt: number;
  /** Page margin of the HTML print template. */
  margeCssMm: number;
  maxColonnes: number;
  maxChampsVierge: number;
  taillePolicePt: number;
  lignesVierge: number;
}

export const PROFILS_PAGE: Readonly<Record<Orientation, ProfilPage>> = {
  portrait: {
    largeurPt: 595.28,
    hauteurPt: 841.89,
    margePt: 28,
    margeBasPt: 42,
    largeurUtilePt: 539,
    margeCssMm: 12,
    maxColonnes: 6,
    maxChampsVierge: 5,
    taillePolicePt: 9,
    lignesVierge: 12,
  },
  landscape: {
    largeurPt: 841.89,
    hauteurPt: 595.28,
    margePt: 28,
    margeBasPt: 42,
    largeurUtilePt: 786,
    margeCssMm: 10,
    maxColonnes: 9,
    maxChampsVierge: 8,
    taillePolicePt: 8.5,
    lignesVierge: 10,
  },
};

/** Colours shared by every table document. */
export const COULEURS_DOCUMENT = {
  bleu: '#1D3F91',
  or: '#E8A808',
  texte: '#111318',
  meta: '#334155',
  attenue: '#475569',
  gris: '#5A6070',
  ardoise: '#64748B',
  regleExterieure: '#64748B',
  regleInterieure: '#94A3B8',
  fondAlterne: '#F8FAFC',
  fondTotaux: '#E4E7EC',
  blanc: '#FFFFFF',
} as const;

export const orientationValide = (v: unknown): v is Orientation => v === 'portrait' || v === 'landscape';

/** Start of the module's message when a PDF could not be produced. */
export const PREFIXE_ERREUR_EXPORT = 'Erreur export PDF\u00a0: ';

/** Long label that ends the messages after an export or a print. */
export const libelleOrientation = (o: Orientation): string =>
  o === 'landscape' ? 'Paysage (A4 horizontal)' : 'Portrait (A4 vertical)';
/** Short name of the orientation buttons. */
export const nomOrientation = (o: Orientation): string => (o === 'landscape' ? 'Paysage' : 'Portrait');
/** Name in document footers. */
export const libellePiedPage = (o: Orientation): string => `A4 ${nomOrientation(o)}`;

/** The module's message after a save: the saver's words and the orientation used. */
export const messageAvecOrientation = (message: string, orientation: Orientation): string =>
  `${message} (${libelleOrientation(orientation)})`;
