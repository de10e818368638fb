// The PDF writer's worker: takes a document request (or a certificate), answers the PDF as base64 text.
import { rendreTache, type TachePdf } from './ecrivain';

self.onmessage = async (e: MessageEvent<{ id: number; tache: TachePdf }>) => {
  const { id, tache } = e.data;
  try {
    const base64 = await rendreTache(tache);
    self.postMessage({ id, ok: true, base64 });
  } catch (err) {
    self.postMessage({ id, ok: false, message: err instanceof Error ? err.message : String(err) });
  }
};
