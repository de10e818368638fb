// The PDF writer (pdfmake with its Roboto fonts), loaded on the first document and kept afterwards.
// Its fonts come with it: nothing is fetched, and the writer may not fetch anything either.
import { definitionTitre, type DemandeTitre, type ImagesTitre } from '../formation/titre';
import { construireDefinition, type DefinitionPage } from './page';
import type { RequeteDocument } from './types';

/** What the writer is asked for: an A4 document of a module, or a certificate or diploma. */
export type TachePdf = { requete: RequeteDocument } | { titre: DemandeTitre; images: ImagesTitre };

interface PdfMake {
  addVirtualFileSystem(vfs: Record<string, unknown>): void;
  setUrlAccessPolicy(politique: (url: string) => boolean): void;
  createPdf(definition: DefinitionPage): { getBase64(): Promise<string> };
}

let chargement: Promise<PdfMake> | null = null;

function charger(): Promise<PdfMake> {
  chargement ??= (async () => {
    const [module, polices] = await Promise.all([import('pdfmake/build/pdfmake'), import('pdfmake/build/vfs_fonts')]);
    const pdfMake = ((module as { default?: PdfMake }).default ?? module) as PdfMake;
    const vfs = ((polices as { default?: Record<string, unknown> }).default ?? polices) as Record<string, unknown>;
    pdfMake.addVirtualFileSystem(vfs);
    pdfMake.setUrlAccessPolicy(() => false);
    return pdfMake;
  })().catch((e) => {
    chargement = null;
    throw e;
  });
  return chargement;
}

export async function rendreDefinition(definition: DefinitionPage): Promise<string> {
  const pdfMake = await charger();
  return pdfMake.createPdf(definition).getBase64();
}

/** Builds and renders in the calling thread. */
export async function rendreRequete(requete: RequeteDocument): Promise<string> {
  return rendreDefinition(construireDefinition(requete));
}

/** Builds the page of a task and renders it in the calling thread. */
export async function rendreTache(tache: TachePdf): Promise<string> {
  if ('requete' in tache) return rendreRequete(tache.requete);
  return rendreDefinition(definitionTitre(tache.titre, tache.images) as DefinitionPage);
}
