// Column widths of the list tables, from the field types and the values actually loaded: a code, a
// date, an amount, a quantity or a status is shown whole; free text takes what is left. Computed once
// per load (not per rendered row), so that the windowed rows never change the columns while scrolling.
import type { RefObject } from 'preact';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { DefinitionChamp, Enregistrement } from '../core/catalogue';
import { enTexte, estChampMontant, texteValeur } from './champs';
import { estExemple } from './indicateurs';
import { badgeStatut } from '../lib/tons';

/** Width in pixels of a text in one of the table's fonts. */
export type Mesure = (texte: string, police: PoliceTableau) => number;
export type PoliceTableau = 'cellule' | 'entete' | 'badge' | 'exemple';

export interface ColonneMesuree {
  cle: string;
  champ: DefinitionChamp | undefined;
  /** The list's first column: a sample record's badge stands in front of its value. */
  premiere: boolean;
  /** Header text (the sort mark is reserved on top of it). */
  entete: string;
  /** Other texts the column shows whole, such as its total. */
  autres?: string[];
  /** Shares the room left like free text, whatever its values (the phone's code-and-heading column). */
  libre?: boolean;
}

export interface GabaritTableau {
  /** Horizontal padding plus borders of a cell. */
  marge: number;
  /** Widest sort mark, added to a header's last word. */
  marqueTri: string;
  /** Badge text for sample records ("EXEMPLE" or "EX") and the room around it. */
  exemple: string;
  margeExemple: number;
  /** The sample badge sits on its own line above the value (phones), not in front of it. */
  exempleAuDessus?: boolean;
  margeBadge: number;
  /** No whole-fit column grows past this: beyond, the cell ends in "…" and its title shows the rest. */
  plafond: number;
  /** Font size of the cells, in pixels (14 unless said). */
  taillePolice?: number;
  /** The header stays on one line: the column is at least as wide as its whole title and sort mark. */
  enteteEntiere?: boolean;
  /** Cells wrap at ordinary spaces, so a column needs only its longest word (no-break spaces hold). */
  parMots?: boolean;
  /** The text a cell shows, when not the screens' usual one (phones shorten dates). */
  texte?: (champ: DefinitionChamp | undefined, valeur: unknown, devise: string) => string;
}

const CLE_CODE = /^(code|ref|reference|numero|num|matricule)(_|$)/;

/** Columns whose values are read whole: codes, dates, numbers, amounts and statuses. */
export function tientEntiere(champ: DefinitionChamp | undefined, cle: string, premiere: boolean): boolean {
  if (premiere || CLE_CODE.test(cle)) return true;
  if (!champ) return false;
  if (estChampMontant(champ)) return true;
  return ['entier', 'montant', 'calcule', 'date', 'statut'].includes(champ.type);
}

/**
 * One width per column, in pixels; null for a text column, which shares the room left. Headers may
 * wrap between words, so a header needs only its longest word.
 */
export function largeursColonnes(
  colonnes: ColonneMesuree[],
  enregistrements: Enregistrement[],
  devise: string,
  mesurer: Mesure,
  gabarit: GabaritTableau,
): (number | null)[] {
  const exemples = enregistrements.some(estExemple);
  const texteCellule = gabarit.texte ?? texteValeur;
  return colonnes.map(({ cle, champ, premiere, entete, autres, libre }) => {
    if (libre || !tientEntiere(champ, cle, premiere)) return null;
    const badge = champ?.type === 'statut';
    const vus = new Set<string>();
    for (const enr of enregistrements) vus.add(badge ? badgeStatut(enTexte(enr[cle]), enr).texte : texteCellule(champ, enr[cle], devise));
    let contenu = 0;
    // Totals are bold: measured in the headers' weight, with a little room for its heavier digits.
    for (const texte of autres ?? []) {
      for (const mot of gabarit.parMots ? texte.split(/[ \t\n]+/) : [texte]) {
        if (mot !== '') contenu = Math.max(contenu, mesurer(mot, 'entete') * 1.04 + 2);
      }
    }
    for (const texte of vus) {
      for (const mot of gabarit.parMots ? texte.split(/[ \t\n]+/) : [texte]) {
        if (mot === '') continue;
        contenu = Math.max(contenu, badge ? mesurer(mot, 'badge') + gabarit.margeBadge : mesurer(mot, 'cellule'));
      }
    }
    if (premiere && exemples) {
      const marque = mesurer(gabarit.exemple, 'exemple') + gabarit.margeExemple;
      contenu = gabarit.exempleAuDessus ? Math.max(contenu, marque) : contenu + marque;
    }
    const mots = gabarit.enteteEntiere ? [`${entete}${gabarit.marqueTri}`] : `${entete}${gabarit.marqueTri}`.split(/\s+/).filter(Boolean);
    const titre = Math.max(0, ...mots.map((m) => mesurer(m, 'entete')));
    return Math.ceil(Math.min(gabarit.plafond, Math.max(contenu, titre)) + gabarit.marge);
  });
}

/**
 * Fits the whole-fit widths into the room: when they leave less than `minTexte` to each text column,
 * they shrink in proportion (then cut with "…" and a title) rather than push the table off screen.
 */
export function ajusterLargeurs(largeurs: (number | null)[], place: number, minTexte: number): (number | null)[] {
  const fixes = largeurs.reduce<number>((s, l) => s + (l ?? 0), 0);
  const textes = largeurs.filter((l) => l === null).length;
  const libre = place - textes * minTexte;
  if (fixes <= libre || fixes === 0) return largeurs;
  const facteur = Math.max(0, libre) / fixes;
  return largeurs.map((l) => (l === null ? null : Math.floor(l * facteur)));
}

const POLICES: Record<PoliceTableau, [poids: number, taille: number]> = {
  cellule: [400, 14],
  entete: [700, 13],
  badge: [700, 12],
  exemple: [800, 10],
};

let contexte: CanvasRenderingContext2D | null | undefined;

/**
 * Measures with the page's own font on a canvas (a few thousand texts in a few milliseconds, with no
 * layout); without a canvas (tests), an average glyph width stands in.
 */
export function mesureNavigateur(tailleCellule = 14): Mesure {
  if (contexte === undefined) {
    try {
      contexte = document.createElement('canvas').getContext('2d');
    } catch {
      contexte = null;
    }
  }
  const famille = typeof getComputedStyle === 'function' ? getComputedStyle(document.body).fontFamily || 'sans-serif' : 'sans-serif';
  const cache = new Map<string, number>();
  return (texte, police) => {
    const cle = `${police}\u0000${texte}`;
    const connu = cache.get(cle);
    if (connu !== undefined) return connu;
    const [poids, normale] = POLICES[police];
    const taille = police === 'cellule' ? tailleCellule : normale;
    let largeur = texte.length * taille * 0.6;
    if (contexte) {
      contexte.font = `${poids} ${taille}px ${famille}`;
      // The tables use tabular digits (totals included), each as wide as a zero; the canvas knows only
      // proportional ones.
      // The sample badge's letter spacing and rounding take the few pixels added.
      const mesure = contexte.measureText(police === 'cellule' || police === 'entete' ? texte.replace(/\d/g, '0') : texte).width;
      largeur = mesure * 1.04 + 2 + (police === 'exemple' ? texte.length * 0.4 : 0);
    }
    cache.set(cle, largeur);
    return largeur;
  };
}

/**
 * The widths of a list table: measured once per load (and once more when the page's fonts arrive),
 * fitted to the frame's width whenever the frame is resized. `autour` is the room of the check box
 * and action columns.
 */
export function useLargeurs(
  colonnes: ColonneMesuree[],
  enregistrements: Enregistrement[],
  devise: string,
  /** The table's measures, possibly depending on the frame's width (0 before it is known). */
  gabaritSelonPlace: (place: number) => GabaritTableau,
  autour: number,
  minTexte: number,
  /** The frame scrolls sideways: every column keeps its measured width instead of being squeezed. */
  defilant = false,
): { cadre: RefObject<HTMLDivElement>; largeurs: (number | null)[]; gabarit: GabaritTableau } {
  const [policesPretes, setPolicesPretes] = useState(() => typeof document === 'undefined' || !document.fonts || document.fonts.status === 'loaded');
  useEffect(() => {
    if (!policesPretes) void document.fonts.ready.then(() => setPolicesPretes(true));
  }, []);
  const cadre = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState(0);
  const gabarit = gabaritSelonPlace(place);
  const signature = colonnes.map((c) => `${c.cle}:${c.entete}`).join('|');
  const brutes = useMemo(
    () => largeursColonnes(colonnes, enregistrements, devise, mesureNavigateur(gabarit.taillePolice), gabarit),
    [signature, enregistrements, devise, policesPretes, gabarit],
  );
  useLayoutEffect(() => {
    const el = cadre.current;
    if (!el) return undefined;
    setPlace(el.clientWidth);
    if (typeof ResizeObserver !== 'function') return undefined;
    const observateur = new ResizeObserver(() => setPlace(el.clientWidth));
    observateur.observe(el);
    return () => observateur.disconnect();
  }, []);
  const largeurs = useMemo(
    () => (place > 0 && !defilant ? ajusterLargeurs(brutes, place - autour, minTexte) : brutes),
    [brutes, place, autour, minTexte, defilant],
  );
  return { cadre, largeurs, gabarit };
}
