// What every rendition of a document takes from the household profile, decided once.
import type { ProfilStructure } from '../lib/montant';
import type { AlignementH, DispositionCellule, Orientation, RequeteDocument } from './types';

export const DIMENSIONS_MM: Record<Orientation, string> = { portrait: '210 × 297 mm', landscape: '297 × 210 mm' };

export const orientationRequete = (d: Pick<RequeteDocument, 'orientation'>): Orientation =>
  d.orientation === 'landscape' ? 'landscape' : 'portrait';

export function logoAffiche(s: ProfilStructure): string | undefined {
  return s.afficherLogo && s.logoDataUrl ? s.logoDataUrl : undefined;
}

/** The imported images placed under the signature: none means room to sign by hand. */
export function imagesSignature(s: ProfilStructure): { signature?: string; cachet?: string } {
  return {
    signature: s.apposerSignature && s.signatureDataUrl ? s.signatureDataUrl : undefined,
    cachet: s.apposerCachet && s.cachetDataUrl ? s.cachetDataUrl : undefined,
  };
}

export const lignesNonVides = (texte: string | undefined) =>
  String(texte ?? '').split('\n').map((l) => l.trim()).filter((l) => l !== '');

/** Right-hand lines of the header: mentions, reference when there is one, date. */
export function mentionsEntete(d: RequeteDocument): string[] {
  return [
    ...lignesNonVides(d.structure.mentionsDroite),
    ...(d.reference ? [`Réf.\u00a0: ${d.reference}`] : []),
    `Date\u00a0: ${d.dateDocument}`,
  ];
}

export const faitA = (d: RequeteDocument) =>
  `Fait à ${d.structure.villeSignature?.trim() || '________'}, le ${d.dateDocument}`;
export const fonctionSignataire = (s: ProfilStructure) => s.signataireFonction?.trim() || 'Le Responsable';
export const titreEtNom = (s: ProfilStructure) =>
  [s.signataireTitre, s.signataireNom].map((x) => String(x ?? '').trim()).filter((x) => x !== '').join(' ');

/** A header or body cell's layout: its own, else the column's alignment, left and middle by default. */
export function dispositionCellule(
  d: RequeteDocument,
  cellule: DispositionCellule | undefined,
  colonne: number,
): DispositionCellule {
  const h: AlignementH = cellule?.h ?? d.alignements?.[colonne] ?? 'left';
  return { h, v: cellule?.v ?? 'middle', pad: cellule?.pad ?? d.densiteTableau ?? 'normal' };
}

