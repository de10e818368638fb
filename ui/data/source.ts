// Where the screens get and put their data. Two implementations: the principal (core commands over
// the local bridge) and the Secondary device (the Wi-Fi host's API). Screens never know which.
//
// Every call answers with one shape and never rejects: its value, or why it failed as one French
// sentence. A transport error is turned into that sentence here, at the boundary.
import type { Enregistrement } from '../core/catalogue';
import type { Aujourdhui } from '../jour/aujourdhui';

export interface Reussite<T> {
  ok: true;
  valeur: T;
}

export interface Echec {
  ok: false;
  message: string;
}

export type Resultat<T> = Reussite<T> | Echec;

/** A save: a phone's save queued while offline succeeds with a notice; a refusal may be a version conflict. */
export type ResultatSauvegarde = (Reussite<Enregistrement> & { message?: string }) | (Echec & { conflit?: boolean });

/** An import keeps the records created before the line that stopped it. */
export type ResultatImport = Reussite<number> | (Echec & { crees: number });

/** Said when a failure brings no text of its own. */
export const ECHEC_INATTENDU = "Erreur inattendue\u00a0: l'opération n'a pas été appliquée.";

export function reussite<T>(valeur: T): Reussite<T> {
  return { ok: true, valeur };
}

export const FAIT: Reussite<void> = reussite(undefined);

/** The failure of an exception or a refusal's text: the core and the host already speak French, so their text is kept. */
export function echecDe(e: unknown): Echec {
  const texte = e instanceof Error ? e.message : typeof e === 'string' ? e : '';
  return { ok: false, message: texte.trim() || ECHEC_INATTENDU };
}

/** Runs a call that answers a result: an exception on the way becomes a failure. */
export async function attraper<R extends Resultat<unknown>>(appel: () => Promise<R>): Promise<R | Echec> {
  try {
    return await appel();
  } catch (e) {
    return echecDe(e);
  }
}

/** Runs a call that answers a value: its value, or its exception as a failure. */
export function sansRejet<T>(appel: () => Promise<T>): Promise<Resultat<T>> {
  return attraper(async () => reussite(await appel()));
}

export interface SourceDonnees {
  /** True on a Secondary device. */
  readonly secondaire: boolean;
  /** Every record of a module table whose training flag equals `formation`. */
  lireTable(table: string, formation: boolean): Promise<Resultat<Enregistrement[]>>;
  /** Save path: stores one record with its base version (0 for a new record). */
  enregistrer(
    table: string,
    donnees: Enregistrement,
    versionBase: number,
    identifiant: string,
    formation: boolean,
  ): Promise<ResultatSauvegarde>;
  /**
   * Creates many new records in one request, each with its own journal entry (the principal), and
   * answers how many. Without it, callers go through `enregistrer` one record at a time.
   */
  importer?(table: string, enregistrements: Enregistrement[], formation: boolean): Promise<ResultatImport>;
  /** Deletes records (tombstones and a journal entry on the principal). */
  supprimer(table: string, ids: string[], identifiant: string, formation: boolean): Promise<Resultat<void>>;
  /** Number of non-training records per module id. */
  compter(): Promise<Resultat<Record<string, number>>>;
  /** The household's day: the core answers it on the principal, a phone computes it from its tables. */
  aujourdhui(): Promise<Resultat<Aujourdhui>>;
  /** One staff payment, with its budget spending when asked, in one core transaction (the principal). */
  payer?(demande: DemandePaiement): Promise<Resultat<void>>;
}

export interface DemandePaiement {
  personnel_id: string;
  montant: number;
  date: string;
  mode: string;
  avance: boolean;
  ajouter_budget: boolean;
  /** Kept across retries of the same payment: the core applies it once. */
  op_uuid: string;
  formation: boolean;
}
