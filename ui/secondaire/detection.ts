// Whether this page runs as a Secondary device: served by the Wi-Fi host to a browser, or opened on
// the join path or with an invitation. The desktop window itself never is, unless opened that way.
import { pontPresent } from '../lib/hote';
import { requeteAvecDelai } from './api';
import type { InfoHote } from './contrat';

export const CHEMIN_REJOINDRE = '/rejoindre-equipe';
const MARQUEUR = 'meta[name="tavrim-wifi-host"]';
const DELAI_INFO_MS = 10_000;

export interface EnvironnementDetection {
  location: Pick<Location, 'pathname' | 'search'>;
  document: Pick<Document, 'querySelector'>;
  fetch: typeof fetch;
  /** The desktop program's bridge answers this page. */
  hoteNatif: () => boolean;
}

export async function detecterSecondaire(environnement: Partial<EnvironnementDetection> = {}): Promise<InfoHote> {
  const location = environnement.location ?? window.location;
  const doc = environnement.document ?? document;
  const appeler = environnement.fetch ?? globalThis.fetch;
  const hoteNatif = environnement.hoteNatif ?? pontPresent;

  const inviteParam = (new URLSearchParams(location.search).get('invite') ?? '').trim();
  const cheminRejoindre = location.pathname.includes(CHEMIN_REJOINDRE);
  const marqueur = doc.querySelector(MARQUEUR) !== null;
  const parDefaut: InfoHote = { estSecondaire: cheminRejoindre || inviteParam !== '', inviteParam };
  const non: InfoHote = { estSecondaire: false, inviteParam };

  if (hoteNatif() && !parDefaut.estSecondaire) return non;
  if (!marqueur && !parDefaut.estSecondaire) return non;

  try {
    const reponse = await requeteAvecDelai(appeler, '/api/wifi/info', DELAI_INFO_MS, { headers: { Accept: 'application/json' } });
    if (!reponse.ok) return parDefaut;
    if (!(reponse.headers.get('Content-Type') ?? '').includes('application/json')) return non;
    const info: unknown = await reponse.json();
    if (!info || typeof info !== 'object' || (info as Record<string, unknown>).mode_principal !== true) return parDefaut;
    const membres = info as Record<string, unknown>;
    const resultat: InfoHote = { estSecondaire: true, inviteParam };
    for (const cle of ['app_nom', 'app_version', 'structure_nom'] as const) {
      if (typeof membres[cle] === 'string') resultat[cle] = membres[cle] as string;
    }
    if (typeof membres.revision === 'number') resultat.revision = membres.revision;
    return resultat;
  } catch {
    return parDefaut;
  }
}
