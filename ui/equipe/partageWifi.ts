import regles from '../../catalogue/regles.json';
// What the Wi-Fi sharing card shows, from the core's state of sharing.
export interface SessionAppareil {
  /** The device's handle: enough to revoke it, never its token. */
  poignee: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  device_label: string;
  derniere_activite_ms: number | null;
}

/** A device write the store will never take (author revoked, no right, unknown table): journalled, listed here. */
export interface EcritureRefusee {
  horodatage: string;
  utilisateur: string;
  cible: string;
  raison: string;
}

/** How sharing came back with the program after a stop (a power cut included); null when it did not have to. */
export interface ReprisePartage {
  ok: boolean;
  message: string;
}

export interface EtatPartageWifi {
  natif: boolean;
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  revision: number;
  sessions: SessionAppareil[];
  ecritures_appareils: number;
  en_attente: number;
  ecritures_refusees: EcritureRefusee[];
  reprise?: ReprisePartage | null;
}

export const ETAT_PARTAGE_PAR_DEFAUT: EtatPartageWifi = {
  natif: false,
  actif: false,
  ip: '127.0.0.1',
  port: regles.wifi.port,
  url_base: '',
  revision: 0,
  sessions: [],
  ecritures_appareils: 0,
  en_attente: 0,
  ecritures_refusees: [],
};

export const PERIODE_ETAT_MS = 2000;

export function texteBadge(e: EtatPartageWifi): string {
  return e.actif ? `Actif · ${e.url_base}` : 'Serveur Wi-Fi arrêté';
}

export function titreAppareils(e: EtatPartageWifi): string {
  return `Appareils secondaires connectés (${e.sessions.length})`;
}

export function libelleCollaborateur(s: SessionAppareil): string {
  return `${s.nom_complet} (${s.identifiant})`;
}

/** One line of the refused writes: who, what, why. */
export function libelleRefus(r: EcritureRefusee): string {
  return `${r.utilisateur} · ${r.cible.trim() || 'écriture illisible'}\u00a0: ${r.raison}`;
}

const deuxChiffres = (n: number) => String(n).padStart(2, '0');

/** Local time of day, "HH:MM:SS". */
export function heureActivite(ms: number | null): string {
  if (ms === null || !Number.isFinite(ms)) return '';
  const d = new Date(ms);
  return `${deuxChiffres(d.getHours())}:${deuxChiffres(d.getMinutes())}:${deuxChiffres(d.getSeconds())}`;
}
