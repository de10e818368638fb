// Where the screens get and put their data. Two implementations: the principal (core commands over
// the local bridge) and the Secondary device (the Wi-Fi host's API). Screens never know which.
import type { Enregistrement } from '../core/catalogue';

export interface ResultatSauvegarde {
  ok: boolean;
  enregistrement?: Enregistrement;
  message?: string;
  conflit?: boolean;
}

export interface ResultatOperation {
  ok: boolean;
  message?: string;
}

export interface ResultatImport {
  /** Records created, in the order given. */
  crees: number;
  /** Why the import stopped early; the records before that line stay. */
  echec?: string;
}

export interface SourceDonnees {
  /** True on a Secondary device. */
  readonly secondaire: boolean;
  /** Every record of a module table whose training flag equals `formation`. */
  lireTable(table: string, formation: boolean): Promise<Enregistrement[]>;
  /** Save path: stores one record with its base version (0 for a new record). */
  enregistrer(
    table: string,
    donnees: Enregistrement,
    versionBase: number,
    identifiant: string,
    formation: boolean,
  ): Promise<ResultatSauvegarde>;
  /**
   * Creates many new records in one request, each with its own journal entry (the principal). Without
   * it, callers go through `enregistrer` one record at a time.
   */
  importer?(table: string, enregistrements: Enregistrement[], formation: boolean): Promise<ResultatImport>;
  /** Deletes records (tombstones and a journal entry on the principal). */
  supprimer(table: string, ids: string[], identifiant: string, formation: boolean): Promise<ResultatOperation>;
  /** Number of non-training records per module id. */
  compter(): Promise<Record<string, number>>;
  /** One staff payment, with its budget spending when asked, in one core transaction (the principal). */
  payer?(demande: DemandePaiement): Promise<ResultatOperation>;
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
