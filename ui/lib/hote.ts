// The host command bridge: the desktop program answers named commands over the loopback server.
// The launch token arrives in the address fragment (#jeton=...) and is kept for this window only.

const CLE_JETON = 'tavrim-jeton';
/** Session storage key of the core session id (answered by `creer_proprietaire` and `deverrouiller`). */
export const CLE_SESSION = 'tavrim-session-id';
const MARQUEUR_HOTE_WIFI = 'tavrim-wifi-host';

function lireJeton(): string | null {
  if (typeof window === 'undefined') return null;
  const fragment = window.location.hash.match(/(?:^#|&)jeton=([0-9a-f]{64})(?:&|$)/);
  if (fragment) {
    try {
      sessionStorage.setItem(CLE_JETON, fragment[1]);
    } catch {
      /* storage refused: the token still lives in memory */
    }
    // The token has no business in the address bar, the history or a screenshot.
    history.replaceState(null, '', window.location.pathname + window.location.search);
    return fragment[1];
  }
  try {
    return sessionStorage.getItem(CLE_JETON);
  } catch {
    return null;
  }
}

let jeton: string | null | undefined;

// The core session opened by the Lock screen or the Set-up assistant; sent with every local command.
let session: string | null = null;
let surSessionPerdue: ((raison: string) => void) | null = null;

export function definirSession(id: string | null): void {
  session = id;
}

/** Called when the core answers that no live session stands behind a command (the shell then locks). */
export function quandSessionPerdue(action: ((raison: string) => void) | null): void {
  surSessionPerdue = action;
}

function jetonCourant(): string | null {
  if (jeton === undefined) jeton = lireJeton();
  return jeton;
}

/** Served by the Wi-Fi host to a browser: a Secondary device, never the desktop window. */
export function servieParHoteWifi(): boolean {
  return typeof document !== 'undefined' && document.querySelector(`meta[name="${MARQUEUR_HOTE_WIFI}"]`) !== null;
}

/** True when the desktop program's command bridge can be reached from this page. */
export function pontPresent(): boolean {
  return !servieParHoteWifi() && jetonCourant() !== null;
}

/** The desktop host is there (the Wi-Fi controls and file saving through it are offered only then). */
export const hoteNatifPresent = pontPresent;

export type Groupe = 'hote' | 'local';

/**
 * Calls a named command. Resolves with its result; rejects with the French error text.
 */
export async function invoquer<T = unknown>(
  commande: string,
  args: Record<string, unknown> = {},
  groupe: Groupe = 'hote',
): Promise<T> {
  const j = jetonCourant();
  if (!j || servieParHoteWifi()) throw new Error("L'application de bureau n'est pas disponible.");
  // The core decides who acts from this session; the interface only carries it.
  let reponse: Response;
  try {
    reponse = await fetch(`/api/${groupe}/${encodeURIComponent(commande)}`, {
      method: 'POST',
      headers: {
        'Content-Type': 'application/json',
        'X-Domelia-Jeton': j,
        ...(groupe === 'local' && session ? { 'X-Domelia-Session': session } : {}),
      },
      body: JSON.stringify(args),
    });
  } catch {
    throw new Error("L'application de bureau ne répond pas.");
  }
  let corps: { ok?: boolean; resultat?: T; erreur?: string; verrouille?: boolean };
  try {
    corps = await reponse.json();
  } catch {
    throw new Error(`Réponse illisible de l'application de bureau (${reponse.status}).`);
  }
  if (corps.ok === true) return corps.resultat as T;
  if (corps.verrouille === true) surSessionPerdue?.(corps.erreur ?? '');
  throw new Error(corps.erreur ?? `Erreur ${reponse.status} de l'application de bureau.`);
}

/** For tests: forget the token read at start. */
export function oublierJeton(): void {
  jeton = undefined;
}
