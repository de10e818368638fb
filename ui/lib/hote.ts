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

function jetonCourant(): string | null {
  if (jeton === undefined) jeton = lireJeton();
  return jeton;
}

/** Served by the Wi-Fi host to a browser: a Secondary device, never the desktop window. */
export function servieParHoteWifi(): boolean {
  return typeof document !== 'undefined' && document.querySelector(`meta[name="${MARQUEUR_HOTE_WIFI}"]`) !== null;
}

function sessionCourante(): string | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage.getItem(CLE_SESSION);
  } catch {
    return null;
  }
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
  const entetes: Record<string, string> = { 'Content-Type': 'application/json', 'X-Domelia-Jeton': j };
  // The core decides who acts from this session; the interface only carries it.
  const session = groupe === 'local' ? sessionCourante() : null;
  if (session) entetes['X-Domelia-Session'] = session;
  let reponse: Response;
  try {
    reponse = await fetch(`/api/${groupe}/${encodeURIComponent(commande)}`, {
      method: 'POST',
      headers: entetes,
      body: JSON.stringify(args),
    });
  } catch {
    throw new Error("L'application de bureau ne répond pas.");
  }
  let corps: { ok?: boolean; resultat?: T; erreur?: string };
  try {
    corps = await reponse.json();
  } catch {
    throw new Error(`Réponse illisible de l'application de bureau (${reponse.status}).`);
  }
  if (corps.ok === true) return corps.resultat as T;
  throw new Error(corps.erreur ?? `Erreur ${reponse.status} de l'application de bureau.`);
}

/** For tests: forget the token read at start. */
export function oublierJeton(): void {
  jeton = undefined;
}
