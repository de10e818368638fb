// Certificates and diplomas: the request a title is drawn from, its texts, and its PDF page. The page
// is built where it is rendered (the PDF writer's worker), from plain data only.
import regles from '../../catalogue/regles.json';
import { IDENTITE_APPLICATION, IDENTITE_EDITEUR } from '../lib/identite';
import { SEUIL_REUSSITE, type Resultat } from './parcours';

export interface DemandeTitre {
  typeTitre: 'certificat' | 'diplome';
  apprenant: string;
  /** Certificate only. */
  moduleNom?: string;
  /** Certificate only. */
  note?: number;
  dateReussite: string;
  dateDelivrance: string;
  reference: string;
}

/** The publisher's pictures as data URLs (PNG), as the writer takes them. */
export interface ImagesTitre {
  logo: string;
  signature: string;
  cachet: string;
}

const APP = IDENTITE_APPLICATION;
const ED = IDENTITE_EDITEUR;

export function demandeCertificat(
  moduleId: string,
  moduleNom: string,
  r: Resultat | undefined,
  apprenant: string,
  aujourdhui: string,
): DemandeTitre {
  return {
    typeTitre: 'certificat',
    apprenant,
    moduleNom,
    note: r?.note,
    dateReussite: r?.dateReussite ?? aujourdhui,
    dateDelivrance: r?.dateDelivrance ?? aujourdhui,
    reference: r?.reference ?? `${regles.certificat.prefixe}${moduleId.toUpperCase()}`,
  };
}

export function demandeDiplome(apprenant: string, aujourdhui: string, reference: string): DemandeTitre {
  return { typeTitre: 'diplome', apprenant, dateReussite: aujourdhui, dateDelivrance: aujourdhui, reference };
}

export const enteteDialogue = (d: DemandeTitre) =>
  d.typeTitre === 'diplome' ? `Diplôme officiel ${ED.marque}` : `Certificat de réussite ${ED.marque}`;

export const intitule = (d: DemandeTitre) =>
  d.typeTitre === 'diplome'
    ? `DIPLÔME OFFICIEL ${ED.marque} DE FIN DE FORMATION`
    : 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE';

const note = (d: DemandeTitre) => String(d.note ?? 0);

/** The sentence of the on-screen rendition. */
export function texteEcran(d: DemandeTitre): string {
  if (d.typeTitre === 'diplome')
    return `${ED.marque} certifie que ${d.apprenant} a réussi l'intégralité des 5 modules de formation à l'utilisation de ${APP.nom}.`;
  return `${ED.marque} certifie que ${d.apprenant} a réussi le module « ${d.moduleNom ?? ''} » de ${APP.nom} avec la note vérifiée de ${note(d)}/20.`;
}

/** The sentence of the PDF. */
export function textePdf(d: DemandeTitre): string {
  if (d.typeTitre === 'diplome')
    return `${ED.marque} certifie que ${d.apprenant} a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier ${APP.nom} (v${APP.version}).`;
  return `${ED.marque} certifie que ${d.apprenant} a réussi avec succès le module « ${d.moduleNom ?? ''} » de la formation officielle à l'utilisation de ${APP.nom}, avec la note vérifiée de ${note(d)}/20 (seuil requis\u00a0: ${SEUIL_REUSSITE}/20).`;
}

export const nomFichierTitre = (d: DemandeTitre) =>
  `${d.typeTitre === 'diplome' ? 'Diplome' : 'Certificat'}-${ED.marque}-${d.reference}.pdf`;

// ---- The PDF page (A4 upright, points) ----

const BLEU = '#1D3F91';
const OR = '#E8A808';
const LARGEUR = 523;
type Noeud = Record<string, unknown>;

function entete(d: DemandeTitre, images: ImagesTitre): Noeud {
  return {
    columns: [
      {
        width: '*',
        stack: [
          { text: ED.marque, fontSize: 16, bold: true, color: BLEU },
          { text: ED.slogan, fontSize: 8.5, italics: true, color: '#475569' },
          { text: `WhatsApp officiel\u00a0: ${ED.numeroSupport}`, fontSize: 8.5, color: '#334155', margin: [0, 3, 0, 0] },
        ],
      },
      { width: 130, stack: [{ image: images.logo, fit: [120, 60], alignment: 'center' }] },
      {
        width: '*',
        alignment: 'right',
        stack: [
          { text: `Réf.\u00a0: ${d.reference}`, fontSize: 9, bold: true },
          { text: `Réussite\u00a0: ${d.dateReussite}`, fontSize: 8.5, color: '#334155' },
          { text: `Délivré le\u00a0: ${d.dateDelivrance}`, fontSize: 8.5, color: '#334155' },
        ],
      },
    ],
    margin: [0, 0, 0, 14],
  };
}

function tableau(d: DemandeTitre): Noeud {
  const gauche = (text: string) => ({ text, bold: true, fillColor: '#F8FAFC' });
  const diplome = d.typeTitre === 'diplome';
  return {
    margin: [24, 0, 24, 28],
    table: {
      widths: ['*', '*'],
      body: [
        [gauche('Application métier'), `${APP.nom} (v${APP.version})`],
        [
          gauche(diplome ? 'Parcours validé' : 'Module validé'),
          diplome ? 'Intégralité des 5 modules métier' : `${d.moduleNom ?? ''} — Note ${note(d)}/20`,
        ],
        [gauche('Date de réussite / Date de délivrance'), `${d.dateReussite} / ${d.dateDelivrance}`],
      ],
    },
    layout: {
      hLineWidth: () => 0.75,
      vLineWidth: () => 0.75,
      hLineColor: () => '#94A3B8',
      vLineColor: () => '#94A3B8',
      paddingLeft: () => 8,
      paddingRight: () => 8,
      paddingTop: () => 6,
      paddingBottom: () => 6,
    },
  };
}

function signature(d: DemandeTitre, images: ImagesTitre): Noeud {
  return {
    unbreakable: true,
    columns: [
      { width: '*', text: '' },
      {
        width: 270,
        alignment: 'center',
        stack: [
          { text: `Fait à ${ED.lieu}, le ${d.dateDelivrance}`, fontSize: 9, color: '#475569', margin: [0, 0, 0, 4] },
          { text: `POUR ${ED.marque}`, fontSize: 8.5, bold: true, color: BLEU },
          { text: ED.titreSignataire, fontSize: 12, bold: true, color: '#111318', margin: [0, 2, 0, 8] },
          {
            columns: [
              { width: '*', text: '' },
              { width: 118, image: images.signature, fit: [118, 76] },
              { width: 94, image: images.cachet, fit: [94, 94] },
              { width: '*', text: '' },
            ],
            columnGap: 10,
            margin: [0, 0, 0, 8],
          },
          {
            canvas: [{ type: 'line', x1: 20, y1: 0, x2: 250, y2: 0, lineWidth: 1.2, lineColor: OR }],
            margin: [0, 0, 0, 6],
          },
          { text: ED.nomManager, fontSize: 11.5, bold: true, color: BLEU },
        ],
      },
    ],
  };
}

export function definitionTitre(d: DemandeTitre, images: ImagesTitre): Noeud {
  return {
    pageSize: 'A4',
    pageOrientation: 'portrait',
    pageMargins: [36, 32, 36, 40],
    info: { title: intitule(d), author: ED.marque, creator: APP.nom },
    defaultStyle: { font: 'Roboto', fontSize: 10, color: '#111318' },
    content: [
      {
        canvas: [
          { type: 'rect', x: 0, y: 0, w: 390, h: 8, color: BLEU },
          { type: 'rect', x: 390, y: 0, w: LARGEUR - 390, h: 8, color: OR },
        ],
        margin: [0, 0, 0, 16],
      },
      entete(d, images),
      {
        canvas: [
          { type: 'line', x1: 0, y1: 0, x2: LARGEUR, y2: 0, lineWidth: 1.8, lineColor: BLEU },
          { type: 'line', x1: 0, y1: 3, x2: LARGEUR, y2: 3, lineWidth: 0.9, lineColor: OR },
        ],
        margin: [0, 0, 0, 26],
      },
      { text: intitule(d), alignment: 'center', fontSize: 17, bold: true, color: BLEU, margin: [0, 0, 0, 14] },
      { text: 'Décerné à', alignment: 'center', fontSize: 11, color: '#5A6070', margin: [0, 0, 0, 6] },
      { text: d.apprenant, alignment: 'center', fontSize: 20, bold: true, color: '#111318', margin: [0, 0, 0, 18] },
      { text: textePdf(d), alignment: 'center', fontSize: 11.5, lineHeight: 1.5, margin: [24, 0, 24, 24] },
      tableau(d),
      signature(d, images),
    ],
    footer: {
      columns: [
        { text: `${ED.marque} — ${ED.slogan} · ${ED.numeroSupport}` },
        { text: `Réf. ${d.reference} · Page 1 / 1`, alignment: 'right' },
      ],
      fontSize: 7.5,
      color: '#5A6070',
      margin: [36, 8, 36, 14],
    },
  };
}
