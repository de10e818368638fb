// Producing and saving PDF documents. The writer runs in a worker when the engine offers one, so a
// long list never freezes the window; otherwise, or if the worker cannot start, in the page itself.
import { enregistrerFichier, texteErreur } from '../lib/fichiers';
import { octetsDepuisBase64 } from '../lib/base64';
import { MESSAGE_IMAGE_ILLISIBLE, typeImage } from '../lib/imageImportee';
import type { DefinitionModule } from '../core/catalogue';
import type { ProfilStructure } from '../lib/montant';
import { rendreTache, type TachePdf } from './ecrivain';
import { construireDefinition, type DefinitionPage } from './page';
import { orientationDe } from './preferences';
import { nomFichierVierge, requeteVierge } from './requete';
import { PREFIXE_ERREUR_EXPORT, type Orientation, type RequeteDocument } from './types';

export { messageAvecOrientation, PREFIXE_ERREUR_EXPORT } from './types';

export type ResultatGeneration =
  | { ok: true; base64: string; definition: DefinitionPage }
  | { ok: false; message: string };

export interface ResultatExport {
  ok: boolean;
  chemin: string;
  message: string;
  definition?: DefinitionPage;
}

// ---- Images: the writer takes PNG and JPEG only ----

function octetsDataUrl(dataUrl: string): Uint8Array | null {
  const m = /^data:[^,]*;base64,(.*)$/s.exec(dataUrl);
  if (!m) return null;
  try {
    return octetsDepuisBase64(m[1]);
  } catch {
    return null;
  }
}

async function pngDepuisWebp(dataUrl: string): Promise<string> {
  const image = new Image();
  image.src = dataUrl;
  await image.decode();
  const toile = document.createElement('canvas');
  toile.width = image.naturalWidth;
  toile.height = image.naturalHeight;
  const contexte = toile.getContext('2d');
  if (!contexte || !toile.width || !toile.height) throw new Error(MESSAGE_IMAGE_ILLISIBLE);
  contexte.drawImage(image, 0, 0);
  return toile.toDataURL('image/png');
}

/** A data URL the writer takes, judged by its bytes; WebP is redrawn as PNG; anything else refused. */
export async function imagePourPdf(dataUrl: string): Promise<string> {
  const octets = octetsDataUrl(dataUrl);
  const type = octets ? typeImage(octets) : null;
  if (type === 'image/png' || type === 'image/jpeg') return `data:${type};base64,${dataUrl.slice(dataUrl.indexOf(',') + 1)}`;
  if (type === 'image/webp') {
    try {
      return await pngDepuisWebp(dataUrl);
    } catch {
      throw new Error(MESSAGE_IMAGE_ILLISIBLE);
    }
  }
  throw new Error(MESSAGE_IMAGE_ILLISIBLE);
}

/** The profile with only the images the document shows, each in a format the writer takes. */
export async function structurePourPdf(s: ProfilStructure): Promise<ProfilStructure> {
  const res: ProfilStructure = { ...s, logoDataUrl: undefined, signatureDataUrl: undefined, cachetDataUrl: undefined };
  if (s.afficherLogo && s.logoDataUrl) res.logoDataUrl = await imagePourPdf(s.logoDataUrl);
  if (s.apposerSignature && s.signatureDataUrl) res.signatureDataUrl = await imagePourPdf(s.signatureDataUrl);
  if (s.apposerCachet && s.cachetDataUrl) res.cachetDataUrl = await imagePourPdf(s.cachetDataUrl);
  return res;
}

// ---- The writer's worker ----

type Reponse = { id: number; ok: true; base64: string } | { id: number; ok: false; message: string };

let travailleur: Worker | null | undefined;
let prochainId = 1;
const enAttente = new Map<number, { resoudre: (b: string) => void; rejeter: (e: Error) => void; tache: TachePdf }>();

function abandonnerTravailleur(): void {
  travailleur?.terminate();
  travailleur = null;
  // What the worker did not finish is done in the page.
  for (const [id, attente] of enAttente) {
    enAttente.delete(id);
    rendreTache(attente.tache).then(attente.resoudre, attente.rejeter);
  }
}

function obtenirTravailleur(): Worker | null {
  if (travailleur !== undefined) return travailleur;
  travailleur = null;
  if (typeof Worker !== 'function' || typeof window === 'undefined') return null;
  try {
    const w = new Worker(new URL('./ecrivain.worker.ts', import.meta.url), { type: 'module' });
    w.onmessage = (e: MessageEvent<Reponse>) => {
      const attente = enAttente.get(e.data.id);
      if (!attente) return;
      enAttente.delete(e.data.id);
      if (e.data.ok) attente.resoudre(e.data.base64);
      else attente.rejeter(new Error(e.data.message));
    };
    w.onerror = (e) => {
      e.preventDefault();
      abandonnerTravailleur();
    };
    travailleur = w;
  } catch {
    travailleur = null;
  }
  return travailleur;
}

/** PDF bytes as base64 text: in the worker when there is one. */
export function rendreEnArrierePlan(tache: TachePdf): Promise<string> {
  const w = obtenirTravailleur();
  if (!w) return rendreTache(tache);
  return new Promise((resoudre, rejeter) => {
    const id = prochainId++;
    enAttente.set(id, { resoudre, rejeter, tache });
    try {
      w.postMessage({ id, tache });
    } catch (e) {
      enAttente.delete(id);
      rejeter(e instanceof Error ? e : new Error(String(e)));
    }
  });
}

export const rendre = (requete: RequeteDocument): Promise<string> => rendreEnArrierePlan({ requete });

// ---- What the screens call ----

async function preparer(requete: RequeteDocument): Promise<RequeteDocument> {
  return { ...requete, structure: await structurePourPdf(requete.structure) };
}

export async function genererPdf(requete: RequeteDocument): Promise<ResultatGeneration> {
  try {
    const prete = await preparer(requete);
    const base64 = await rendre(prete);
    return { ok: true, base64, definition: construireDefinition(prete) };
  } catch (e) {
    return { ok: false, message: PREFIXE_ERREUR_EXPORT + texteErreur(e) };
  }
}

/** Renders and stores the PDF through the file saver; never throws. */
export async function exporterPdf(
  requete: RequeteDocument,
  nomFichier: string,
  ouvrirApres = false,
): Promise<ResultatExport> {
  const genere = await genererPdf(requete);
  if (!genere.ok) return { ok: false, chemin: '', message: genere.message };
  const nom = nomFichier.toLowerCase().endsWith('.pdf') ? nomFichier : `${nomFichier}.pdf`;
  try {
    const r = await enregistrerFichier(nom, 'application/pdf', genere.base64, ouvrirApres);
    return { ...r, definition: genere.definition };
  } catch (e) {
    return { ok: false, chemin: '', message: PREFIXE_ERREUR_EXPORT + texteErreur(e) };
  }
}

/** The blank form of a module, saved (not opened); the orientation given, else the stored one. */
export async function exporterFicheVierge(
  module: DefinitionModule,
  structure: ProfilStructure,
  orientation?: Orientation,
): Promise<ResultatExport & { orientation: Orientation }> {
  const o = orientation ?? orientationDe('vierge');
  const r = await exporterPdf(requeteVierge(module, structure, o), nomFichierVierge(module.id, o));
  return { ...r, orientation: o };
}
