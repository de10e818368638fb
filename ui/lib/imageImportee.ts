// A logo, signature or stamp chosen by the user, read as a data URL. The file's first bytes decide
// its kind (a name or a browser's guess can lie), and the size is bounded: the three images travel
// with the household profile in every save and every document.

import { base64DepuisOctets } from './base64';

export const MESSAGE_IMAGE_ILLISIBLE = 'Impossible de charger ce fichier image.';

/** Largest image file taken: a scanned signature or a logo is far smaller; a phone photo is not. */
export const TAILLE_MAX_IMAGE = 200 * 1024;

export type TypeImage = 'image/png' | 'image/jpeg' | 'image/webp';

export function typeImage(octets: Uint8Array): TypeImage | null {
  const debut = (signature: number[], decalage = 0) => signature.every((o, i) => octets[decalage + i] === o);
  if (debut([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return 'image/png';
  if (debut([0xff, 0xd8, 0xff])) return 'image/jpeg';
  if (debut([0x52, 0x49, 0x46, 0x46]) && debut([0x57, 0x45, 0x42, 0x50], 8)) return 'image/webp';
  return null;
}

export type ResultatImage = { ok: true; dataUrl: string } | { ok: false; message: string };

export async function lireImage(fichier: Blob): Promise<ResultatImage> {
  const refus = { ok: false as const, message: MESSAGE_IMAGE_ILLISIBLE };
  if (fichier.size === 0 || fichier.size > TAILLE_MAX_IMAGE) return refus;
  let octets: Uint8Array;
  try {
    octets = new Uint8Array(await fichier.arrayBuffer());
  } catch {
    return refus;
  }
  const type = typeImage(octets);
  if (!type) return refus;
  return { ok: true, dataUrl: `data:${type};base64,${base64DepuisOctets(octets)}` };
}
