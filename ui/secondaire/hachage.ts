// Credential hashes, salts and UUIDs on a Secondary device.
const hex = (octets: Uint8Array) => Array.from(octets, (o) => o.toString(16).padStart(2, '0')).join('');

function octetsDeHex(texte: string): Uint8Array<ArrayBuffer> {
  const octets = new Uint8Array(Math.floor(texte.length / 2));
  for (let i = 0; i < octets.length; i++) octets[i] = parseInt(texte.slice(2 * i, 2 * i + 2), 16);
  return octets;
}

export async function hacherIdentifiant(secret: string, selHex: string, iterations = 600_000): Promise<string> {
  const cle = await crypto.subtle.importKey('raw', new TextEncoder().encode(secret), 'PBKDF2', false, ['deriveBits']);
  const bits = await crypto.subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: octetsDeHex(selHex), iterations },
    cle,
    256,
  );
  return hex(new Uint8Array(bits));
}

export function nouveauSel(): string {
  return hex(crypto.getRandomValues(new Uint8Array(16)));
}

export function nouvelUuid(): string {
  const o = crypto.getRandomValues(new Uint8Array(16));
  o[6] = (o[6] & 0x0f) | 0x40;
  o[8] = (o[8] & 0x3f) | 0x80;
  const h = hex(o);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}
