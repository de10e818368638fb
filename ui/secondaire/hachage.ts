// Credential hashes, salts and UUIDs on a Secondary device. A page opened from the PC's Wi-Fi address
// is not a secure context: the browser then has no crypto.subtle and no crypto.randomUUID, only
// crypto.getRandomValues. The hash is then computed by a JavaScript PBKDF2 in a worker (in the page,
// without blocking it, when no worker starts); both ways give the bytes the host compares.
import regles from '../../catalogue/regles.json';
import type { DemandeHachage, ReponseHachage } from './hachage.worker';
import { deriverSansBloquer, hmacSha256 } from './derivation';

export const ITERATIONS_IDENTIFIANT = regles.pbkdf2.iterations;
export const MESSAGE_SEL_ILLISIBLE = 'Sel du compte illisible.';
export const MESSAGE_ITERATIONS = "Nombre d'itérations invalide.";
export const MESSAGE_ECHEC_HACHAGE = 'Le calcul du code de connexion a échoué.';

const hex = (octets: Uint8Array) => Array.from(octets, (o) => o.toString(16).padStart(2, '0')).join('');

/** The salt's bytes; the same reading as the core's (pairs of digits, either letter case, nothing else). */
function octetsDuSel(selHex: string): Uint8Array<ArrayBuffer> {
  if (typeof selHex !== 'string' || !/^(?:[0-9a-fA-F]{2})+$/.test(selHex)) throw new Error(MESSAGE_SEL_ILLISIBLE);
  const octets = new Uint8Array(selHex.length / 2);
  for (let i = 0; i < octets.length; i++) octets[i] = parseInt(selHex.slice(2 * i, 2 * i + 2), 16);
  return octets;
}

export interface OptionsHachage {
  /** false: the JavaScript PBKDF2 even where Web Crypto exists (to compare both on one page). */
  webCrypto?: boolean;
}

/** PBKDF2-HMAC-SHA-256 of the UTF-8 secret (as typed) with the salt's bytes, as 64 lower-case hex digits. */
export async function hacherIdentifiant(
  secret: string,
  selHex: string,
  iterations = ITERATIONS_IDENTIFIANT,
  options: OptionsHachage = {},
): Promise<string> {
  const sel = octetsDuSel(selHex);
  if (!Number.isSafeInteger(iterations) || iterations < 1) throw new Error(MESSAGE_ITERATIONS);
  const octetsSecret = new TextEncoder().encode(secret);
  const subtle = globalThis.crypto?.subtle;
  if (subtle && options.webCrypto !== false) {
    const cle = await subtle.importKey('raw', octetsSecret, 'PBKDF2', false, ['deriveBits']);
    const bits = await subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: sel, iterations }, cle, 256);
    return hex(new Uint8Array(bits));
  }
  return hex(await deriverAilleurs(octetsSecret, sel, iterations));
}

/**
 * The challenge login's proof: HMAC-SHA-256, keyed with the credential hash's bytes, of the host's
 * one-time challenge text, as 64 lower-case hex digits. The hash itself never leaves the device.
 */
export async function preuveDefi(hashHex: string, defi: string, options: OptionsHachage = {}): Promise<string> {
  const cle = octetsDuSel(hashHex);
  const message = new TextEncoder().encode(defi);
  const subtle = globalThis.crypto?.subtle;
  if (subtle && options.webCrypto !== false) {
    const k = await subtle.importKey('raw', cle, { name: 'HMAC', hash: 'SHA-256' }, false, ['sign']);
    return hex(new Uint8Array(await subtle.sign('HMAC', k, message)));
  }
  return hex(hmacSha256(cle, message));
}

// ---- The worker of the JavaScript PBKDF2 ----

interface Attente {
  demande: DemandeHachage;
  resoudre: (octets: Uint8Array) => void;
  rejeter: (e: Error) => void;
}

let travailleur: Worker | null | undefined;
let prochainId = 1;
const enAttente = new Map<number, Attente>();

function dansLaPage({ demande, resoudre, rejeter }: Attente): void {
  deriverSansBloquer(demande.secret, demande.sel, demande.iterations)
    .then(resoudre, () => rejeter(new Error(MESSAGE_ECHEC_HACHAGE)))
    .finally(() => demande.secret.fill(0));
}

// A worker that cannot load (module workers unsupported, file missing) hands its work to the page.
function abandonnerTravailleur(): void {
  travailleur?.terminate();
  travailleur = null;
  const restantes = [...enAttente.values()];
  enAttente.clear();
  restantes.forEach(dansLaPage);
}

function obtenirTravailleur(): Worker | null {
  if (travailleur !== undefined) return travailleur;
  travailleur = null;
  if (typeof Worker !== 'function') return null;
  try {
    const w = new Worker(new URL('./hachage.worker.ts', import.meta.url), { type: 'module' });
    w.onmessage = (e: MessageEvent<ReponseHachage>) => {
      const attente = enAttente.get(e.data.id);
      if (!attente) return;
      enAttente.delete(e.data.id);
      attente.demande.secret.fill(0);
      if (e.data.ok) attente.resoudre(e.data.octets);
      else attente.rejeter(new Error(MESSAGE_ECHEC_HACHAGE));
    };
    w.onerror = (e) => {
      e.preventDefault();
      abandonnerTravailleur();
    };
    w.onmessageerror = () => abandonnerTravailleur();
    travailleur = w;
  } catch {
    travailleur = null;
  }
  return travailleur;
}

function deriverAilleurs(secret: Uint8Array, sel: Uint8Array, iterations: number): Promise<Uint8Array> {
  return new Promise((resoudre, rejeter) => {
    // The worker receives its own copy; the page's copy is kept until the answer, in case it must redo it.
    const attente: Attente = { demande: { id: prochainId++, secret, sel, iterations }, resoudre, rejeter };
    const w = obtenirTravailleur();
    if (!w) return dansLaPage(attente);
    enAttente.set(attente.demande.id, attente);
    try {
      w.postMessage(attente.demande);
    } catch {
      enAttente.delete(attente.demande.id);
      dansLaPage(attente);
    }
  });
}

// ---- Salts and identifiers ----

export function nouveauSel(): string {
  return hex(crypto.getRandomValues(new Uint8Array(16)));
}

export function nouvelUuid(): string {
  if (typeof globalThis.crypto?.randomUUID === 'function') return crypto.randomUUID();
  const o = crypto.getRandomValues(new Uint8Array(16));
  o[6] = (o[6] & 0x0f) | 0x40;
  o[8] = (o[8] & 0x3f) | 0x80;
  const h = hex(o);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}
