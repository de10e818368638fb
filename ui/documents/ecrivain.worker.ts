// The PDF writer's worker: takes a document request, answers the PDF as base64 text.
import { rendreRequete } from './ecrivain';
import type { RequeteDocument } from './types';

self.onmessage = async (e: MessageEvent<{ id: number; requete: RequeteDocument }>) => {
  const { id, requete } = e.data;
  try {
    const base64 = await rendreRequete(requete);
    self.postMessage({ id, ok: true, base64 });
  } catch (err) {
    self.postMessage({ id, ok: false, message: err instanceof Error ? err.message : String(err) });
  }
};
