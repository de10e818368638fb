// The page description of a table document, as the PDF writer takes it. Pure: it runs in the
// writer's worker as well as in the page, and the same request always gives the same pages.
import { largeursSelonContenu } from './largeursA4';
import {
  COULEURS_DOCUMENT as C,
  PROFILS_PAGE,
  libellePiedPage,
  type AlignementH,
  type Densite,
  type DispositionCellule,
  type Orientation,
  type RequeteDocument,
} from './types';

// The writer's description is a loose tree of plain objects; only the shapes built here are typed.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type Noeud = Record<string, any>;
export type DefinitionPage = Noeud;

const PADDINGS: Readonly<Record<Densite, { paysage: number; v: number }>> = {
  compact: { paysage: 3.5, v: 3 },
  normal: { paysage: 5, v: 4.8 },
  confort: { paysage: 7.5, v: 7.2 },
};

/** Horizontal and vertical cell padding in points for a density and an orientation. */
export function paddingsTableau(densite: Densite, orientation: Orientation): { h: number; v: number } {
  const p = PADDINGS[densite] ?? PADDINGS.normal;
  const h = orientation === 'landscape' ? p.paysage : Math.max(3.5, p.paysage - 0.5);
  return { h, v: p.v };
}

export function taillePoliceTableau(nombreColonnes: number, orientation: Orientation): number {
  const n = Math.max(1, nombreColonnes);
  if (orientation === 'landscape') return n >= 8 ? 8 : 8.5;
  return n >= 6 ? 8.2 : 9;
}

/** The table has no vertical alignment: a cell with a layout gets outer margins instead. */
export function margeVerticale(d: DispositionCellule): [number, number, number, number] {
  const unite = d.pad === 'confort' ? 4 : d.pad === 'compact' ? 1.5 : 2.5;
  if (d.v === 'top') return [0, 0, 0, 2 * unite];
  if (d.v === 'bottom') return [0, 2 * unite, 0, 0];
  return d.pad === 'confort' ? [0, unite, 0, unite] : [0, 0, 0, 0];
}

const lignesNonVides = (lignes: readonly string[]): string[] => lignes.map((l) => l.trim()).filter(Boolean);

function bandeau(r: RequeteDocument, largeur: number): Noeud[] {
  const s = r.structure;
  const bleu = Math.round(largeur * 0.74);
  const gauche = lignesNonVides([s.nomOrganisme ?? '', ...(s.niveaux ?? [])]);
  const droite = lignesNonVides([
    ...(s.mentionsDroite ?? '').split('\n'),
    r.reference ? `Réf.\u00a0: ${r.reference}` : '',
    `Date\u00a0: ${r.dateDocument}`,
  ]);
  const logo = s.afficherLogo && s.logoDataUrl ? { image: s.logoDataUrl, fit: [96, 54], alignment: 'center' } : { text: '' };
  return [
    {
      canvas: [
        { type: 'rect', x: 0, y: 0, w: bleu, h: 5, color: C.bleu },
        { type: 'rect', x: bleu, y: 0, w: largeur - bleu, h: 5, color: C.or },
      ],
      margin: [0, 0, 0, 10],
    },
    {
      columns: [
        { width: '*', text: gauche.join('\n'), fontSize: 9.5, bold: true, color: C.bleu, alignment: 'left' },
        { width: 108, stack: [logo], alignment: 'center' },
        { width: '*', text: droite.join('\n'), fontSize: 8.5, color: C.meta, alignment: 'right' },
      ],
      columnGap: 10,
      margin: [0, 0, 0, 10],
    },
    {
      canvas: [
        { type: 'line', x1: 0, y1: 0, x2: largeur, y2: 0, lineWidth: 1.5, lineColor: C.bleu },
        { type: 'line', x1: 0, y1: 3, x2: largeur, y2: 3, lineWidth: 0.8, lineColor: C.or },
      ],
      margin: [0, 0, 0, 14],
    },
  ];
}

function cellule(texte: string, alignement: AlignementH, disposition: DispositionCellule | undefined, extra: Noeud): Noeud {
  const c: Noeud = { text: texte, alignment: alignement, ...extra };
  if (disposition) c.margin = margeVerticale(disposition);
  return c;
}

/** An empty square as high as a line of text, drawn (not a glyph: the font has none). */
function caseACocher(taille: number): Noeud {
  const cote = Math.round(taille * 1.1);
  return {
    canvas: [{ type: 'rect', x: 0, y: 1, w: cote, h: cote, lineWidth: 0.9, lineColor: C.regleExterieure }],
    alignment: 'center',
    margin: [4, 0, 0, 0],
  };
}

function tableau(r: RequeteDocument, orientation: Orientation): Noeud {
  const n = r.entetes.length;
  const taille = taillePoliceTableau(n, orientation);
  const { h, v } = paddingsTableau(r.densiteTableau ?? 'normal', orientation);
  const alignement = (i: number): AlignementH => r.alignements?.[i] ?? 'left';
  const entete = r.entetes.map((t, i) => {
    const d = r.alignementsEntetes?.[i];
    return cellule(t, d?.h ?? alignement(i), d, { bold: true, color: C.blanc, fillColor: C.bleu, fontSize: taille });
  });
  const corps = r.lignes.map((ligne, l) =>
    r.entetes.map((_, i) => {
      const d = r.alignementsCellules?.[l]?.[i];
      const extra: Noeud = { fontSize: taille };
      if (l % 2 === 1) extra.fillColor = C.fondAlterne;
      if (i === 0 && r.caseACocher) return caseACocher(taille);
      return cellule(ligne[i] ?? '', d?.h ?? alignement(i), d, extra);
    }),
  );
  const body = [entete, ...corps];
  if (r.ligneTotaux) {
    body.push(
      r.entetes.map((_, i) =>
        cellule(r.ligneTotaux![i] ?? '', alignement(i), undefined, { bold: true, fillColor: C.fondTotaux, fontSize: taille }),
      ),
    );
  }
  const largeurs =
    r.largeursColonnes && r.largeursColonnes.length === n
      ? [...r.largeursColonnes]
      : largeursSelonContenu(r.entetes, r.lignes, r.ligneTotaux, r.colonnesEntieres, {
        taille, paddingH: h, largeurUtile: PROFILS_PAGE[orientation].largeurUtilePt,
      }) ?? r.entetes.map(() => '*');
  const exterieure = (i: number, total: number) => i === 0 || i === total;
  return {
    table: { headerRows: 1, dontBreakRows: true, widths: largeurs, body },
    layout: {
      hLineWidth: (i: number, node: Noeud) => (exterieure(i, node.table.body.length) || i === 1 ? 0.9 : 0.65),
      hLineColor: (i: number, node: Noeud) => (exterieure(i, node.table.body.length) ? C.regleExterieure : C.regleInterieure),
      vLineWidth: (i: number, node: Noeud) => (exterieure(i, node.table.widths.length) ? 0.9 : 0.65),
      vLineColor: (i: number, node: Noeud) => (exterieure(i, node.table.widths.length) ? C.regleExterieure : C.regleInterieure),
      paddingLeft: () => h,
      paddingRight: () => h,
      paddingTop: () => v,
      paddingBottom: () => v,
    },
  };
}

function blocSignature(r: RequeteDocument): Noeud {
  const s = r.structure;
  const ville = (s.villeSignature ?? '').trim() || '________';
  const pile: Noeud[] = [
    { text: `Fait à ${ville}, le ${r.dateDocument}`, fontSize: 8.5, color: C.attenue, margin: [0, 0, 0, 5] },
    { text: (s.signataireFonction ?? '').trim() || 'Le Responsable', fontSize: 10, bold: true, margin: [0, 0, 0, 8] },
  ];
  const images: Noeud[] = [];
  if (s.apposerSignature && s.signatureDataUrl) images.push({ width: 'auto', image: s.signatureDataUrl, fit: [105, 64] });
  if (s.apposerCachet && s.cachetDataUrl) images.push({ width: 'auto', image: s.cachetDataUrl, fit: [72, 72] });
  if (images.length) {
    pile.push(
      {
        // Empty columns on both sides keep the images centred in the block.
        columns: [{ width: '*', text: '' }, ...images, { width: '*', text: '' }],
        columnGap: 8,
        margin: [0, 2, 0, 6],
      },
      { text: 'Signature importée', fontSize: 7, italics: true, color: C.ardoise, margin: [0, 0, 0, 4] },
    );
  } else {
    pile.push({ text: 'Signature et cachet', fontSize: 8, color: C.gris, margin: [0, 18, 0, 32] });
  }
  const nom = [s.signataireTitre, s.signataireNom].map((t) => (t ?? '').trim()).filter(Boolean).join(' ');
  if (nom) pile.push({ text: nom, fontSize: 10, bold: true, color: C.bleu });
  // A receipt is signed by both sides: the one who receives on the left, on a line to sign by hand.
  const gauche: Noeud = r.signatureBeneficiaire
    ? {
        width: 240,
        alignment: 'center',
        stack: [
          { text: 'Lu et approuvé', fontSize: 8.5, color: C.attenue, margin: [0, 0, 0, 5] },
          { text: r.signatureBeneficiaire, fontSize: 10, bold: true, margin: [0, 0, 0, 8] },
          { text: 'Signature', fontSize: 8, color: C.gris, margin: [0, 18, 0, 32] },
          { text: '______________________________', color: C.gris },
        ],
      }
    : { width: '*', text: '' };
  return {
    unbreakable: true,
    columns: [gauche, { width: '*', text: '' }, { width: 240, stack: pile, alignment: 'center' }],
    margin: [0, 22, 0, 0],
  };
}

export function textePiedPage(orientation: Orientation, page: number, pages: number): string {
  return `${libellePiedPage(orientation)} · Page ${page} sur ${pages}`;
}

/** The whole page description of a request. */
export function construireDefinition(r: RequeteDocument): DefinitionPage {
  const orientation: Orientation = r.orientation === 'landscape' ? 'landscape' : 'portrait';
  const profil = PROFILS_PAGE[orientation];
  const m = profil.margePt;
  const contenu: Noeud[] = [
    ...bandeau(r, profil.largeurUtilePt),
    { text: r.titre.toLocaleUpperCase('fr-FR'), alignment: 'center', fontSize: 13.5, bold: true, color: C.texte, margin: [0, 0, 0, 12] },
    tableau(r, orientation),
  ];
  if (r.signable) contenu.push(blocSignature(r));
  return {
    pageSize: 'A4',
    pageOrientation: orientation,
    pageMargins: [m, m, m, profil.margeBasPt],
    defaultStyle: { font: 'Roboto', fontSize: profil.taillePolicePt, color: C.texte },
    content: contenu,
    footer: (page: number, pages: number) => ({
      text: textePiedPage(orientation, page, pages),
      alignment: 'right',
      fontSize: 7.5,
      color: C.gris,
      margin: [m, 8, m, 16],
    }),
    info: { title: r.titre },
  };
}
