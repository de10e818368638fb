// Credential hashes off the page's thread, so the phone's screen keeps answering during the
// 600 000 iterations. Nothing received or computed here is ever logged.
import { deriver } from './derivation';

export interface DemandeHachage {
  id: number;
  secret: Uint8Array;
  sel: Uint8Array;
  iterations: number;
}

export type ReponseHachage = { id: number; ok: true; octets: Uint8Array } | { id: number; ok: false };

self.onmessage = (e: MessageEvent<DemandeHachage>) => {
  const { id, secret, sel, iterations } = e.data;
  let reponse: ReponseHachage;
  try {
    reponse = { id, ok: true, octets: deriver(secret, sel, iterations) };
  } catch {
    reponse = { id, ok: false };
  } finally {
    secret.fill(0);
  }
  self.postMessage(reponse);
};
