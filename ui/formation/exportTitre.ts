// Saving a certificate or diploma as PDF: the publisher's pictures are read from the embedded assets,
// the page is rendered by the PDF writer (in its worker) and stored through the file saver, not opened.
import { base64DepuisOctets } from '../lib/base64';
import { enregistrerFichier, texteErreur, type ResultatEnregistrement } from '../lib/fichiers';
import { MEDIAS } from '../lib/medias';
import { PREFIXE_ERREUR_EXPORT } from '../documents/types';
import { nomFichierTitre, type DemandeTitre, type ImagesTitre } from './titre';

async function imagePng(url: string): Promise<string> {
  const reponse = await fetch(url);
  if (!reponse.ok) throw new Error(`image introuvable (${url})`);
  return `data:image/png;base64,${base64DepuisOctets(new Uint8Array(await reponse.arrayBuffer()))}`;
}

export const imagesEditeur = async (): Promise<ImagesTitre> => {
  const [logo, signature, cachet] = await Promise.all(
    [MEDIAS.logoEditeur.url, MEDIAS.signatureEditeur.url, MEDIAS.cachetEditeur.url].map(imagePng),
  );
  return { logo, signature, cachet };
};

/** Renders the title and saves it; never throws. */
export async function exporterTitre(
  demande: DemandeTitre,
  images: () => Promise<ImagesTitre> = imagesEditeur,
): Promise<ResultatEnregistrement> {
  let base64: string;
  try {
    // The PDF writer loads on first use, as for every other document.
    const { rendreEnArrierePlan } = await import('../documents/pdf');
    base64 = await rendreEnArrierePlan({ titre: demande, images: await images() });
  } catch (e) {
    return { ok: false, chemin: '', message: PREFIXE_ERREUR_EXPORT + texteErreur(e) };
  }
  return enregistrerFichier(nomFichierTitre(demande), 'application/pdf', base64, false);
}
