// What the Secondary device's pieces promise each other: the Wi-Fi host's API client, the offline
// queue, the client that keeps the session and the received tables, the device's own training store,
// and the phone hashing. Screens (join screen, banner, shell) see only these types.
import type { Enregistrement } from '../core/catalogue';
import type { ProfilStructure } from '../lib/montant';
import type { Compte } from '../security/session';
import type { EntreeConflit } from '../sync/conflits';

export const CLE_JETON_SECONDAIRE = 'tavrim-wifi-secondary-token';
export const CLE_FILE_HORS_LIGNE = 'tavrim-wifi-offline-queue';

/** Result of the detection at start-up. */
export interface InfoHote {
  estSecondaire: boolean;
  app_nom?: string;
  app_version?: string;
  structure_nom?: string;
  revision?: number;
  /** The page's "invite" query parameter, trimmed (possibly empty). */
  inviteParam: string;
}

/** One write sent to the Wi-Fi host (`force` is added when sending). */
export interface Operation {
  op_uuid: string;
  type: 'upsert' | 'delete';
  table: string;
  record?: Enregistrement;
  id?: string;
  base_version?: number;
  cree_le: string;
}

/** Answer of a write from the workspace. */
export interface ResultatEcriture {
  ok: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  record?: Enregistrement;
  message: string;
}

/** What the shell shows of the Secondary session; a new object after every change. */
export interface EtatSecondaire {
  /** A token is held and an account is current. */
  connecte: boolean;
  compte: Compte | null;
  structure: ProfilStructure;
  /** The host's tables with the queued operations laid over them; null before the first answer. */
  tables: Record<string, Enregistrement[]> | null;
  /** Bumped every time `tables` changes, so lists can reload. */
  versionTables: number;
  /** The last read or write reached the host. */
  enLigne: boolean;
  /** Operations waiting in the offline queue. */
  enAttente: number;
}

export interface EvenementsSecondaire {
  /** The state changed (tables, indicator, queue length, account). */
  changement(etat: EtatSecondaire): void;
  /** New conflict entries (source "wifi") to append to the pending list. */
  conflits(entrees: EntreeConflit[]): void;
  /** The host ended the session (revoked or expired): show the join screen with this message. */
  sessionPerdue(message: string): void;
}

/** The Secondary device's session with the Wi-Fi host. */
export interface ClientSecondaire {
  etat(): EtatSecondaire;
  /** Start-up with a stored token: true when the host accepted it; otherwise the token is gone and `erreur` says why (when the host said). */
  reprendre(): Promise<{ ok: boolean; erreur?: string }>;
  /** After a successful login: install token, account and structure, then refresh. */
  connecter(jeton: string, compte: Compte, structure?: unknown): Promise<void>;
  /** Replay when the queue holds something, else refresh (the 4-second cycle and "Synchroniser"). */
  synchroniser(): Promise<void>;
  /** One write from the workspace. */
  ecrire(op: Omit<Operation, 'op_uuid' | 'cree_le'> & { op_uuid?: string }): Promise<ResultatEcriture>;
  /** "Garder ma version locale" / "Appliquer la version distante" for an entry of source "wifi". */
  resoudreConflit(entree: EntreeConflit, choix: 'local' | 'distant'): Promise<{ ok: boolean; message: string }>;
  /** Logout call; token, account and received tables are forgotten. */
  deconnecter(): Promise<void>;
}

/** The phone hashing (Web Crypto where present, else a JavaScript PBKDF2 off the main thread). */
export interface Hachage {
  /** Credential hash: PBKDF2-HMAC-SHA-256, UTF-8 secret, salt from hex, 64 lower-case hex digits. */
  hacherIdentifiant(secret: string, selHex: string, iterations?: number): Promise<string>;
  /** 16 random bytes as 32 lower-case hex digits. */
  nouveauSel(): string;
  /** A random version-4 UUID. */
  nouvelUuid(): string;
}
