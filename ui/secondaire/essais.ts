// Test doubles shared by the Secondary device's tests: an in-memory Web Storage and a scripted host.
import type { Stockage } from './stockage';

export function stockageMemoire(initial: Record<string, string> = {}): Stockage & { valeurs: Map<string, string> } {
  const valeurs = new Map(Object.entries(initial));
  return {
    valeurs,
    getItem: (cle) => valeurs.get(cle) ?? null,
    setItem: (cle, valeur) => void valeurs.set(cle, String(valeur)),
    removeItem: (cle) => void valeurs.delete(cle),
  };
}

export interface RequeteVue {
  url: string;
  methode: string;
  entetes: Record<string, string>;
  corps: unknown;
  cache?: string;
}

/** What the scripted host answers: a status and a JSON body, a raw text, or no answer at all. */
export type ReponseScriptee = { statut?: number; json?: unknown; texte?: string } | 'reseau';

export function hoteScripte(repondre: (requete: RequeteVue) => ReponseScriptee | Promise<ReponseScriptee>) {
  const requetes: RequeteVue[] = [];
  const fetch: typeof globalThis.fetch = async (entree: RequestInfo | URL, init: RequestInit = {}) => {
    const requete: RequeteVue = {
      url: String(entree),
      methode: init.method ?? 'GET',
      entetes: { ...(init.headers as Record<string, string>) },
      corps: typeof init.body === 'string' ? JSON.parse(init.body) : undefined,
      cache: init.cache,
    };
    requetes.push(requete);
    const r = await repondre(requete);
    if (r === 'reseau') throw new TypeError('Failed to fetch');
    const texte = r.texte ?? JSON.stringify(r.json ?? {});
    return new Response(texte, { status: r.statut ?? 200, headers: { 'Content-Type': 'application/json' } });
  };
  return { fetch, requetes };
}
