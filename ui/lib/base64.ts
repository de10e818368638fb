// Standard base64 with padding. Bytes are converted in bounded slices so that a large PDF
// never builds one huge argument list.
const TRANCHE = 32768;

export function base64DepuisOctets(octets: Uint8Array): string {
  let binaire = '';
  for (let i = 0; i < octets.length; i += TRANCHE) {
    binaire += String.fromCharCode(...octets.subarray(i, i + TRANCHE));
  }
  return btoa(binaire);
}

export function base64DepuisTexte(texte: string): string {
  return base64DepuisOctets(new TextEncoder().encode(texte));
}

export function octetsDepuisBase64(texte: string): Uint8Array {
  const binaire = atob(texte.replace(/[\t\n\f\r ]/g, ''));
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
  return octets;
}
