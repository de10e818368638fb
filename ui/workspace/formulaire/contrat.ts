// The record form as the module screen uses it.
import type { DefinitionModule, Enregistrement } from '../../core/catalogue';
import type { ResultatSauvegarde, SourceDonnees } from '../../data/source';
import type { Permissions } from '../../security/permissions';

export interface ProprietesFormulaire {
  module: DefinitionModule;
  /** The record to change; absent for a new record. */
  enregistrement?: Enregistrement;
  source: SourceDonnees;
  permissions: Permissions;
  devise: string;
  formation: boolean;
  telephone: boolean;
  /** Records of the referenced tables, for suggestions (key: table name). */
  references: Record<string, Enregistrement[]>;
  /** The module screen's save path (table, data, base version). */
  enregistrer(donnees: Enregistrement, versionBase: number): Promise<ResultatSauvegarde>;
  /** Dirty flag changes (unsaved changes present or not). */
  onModifie(modifie: boolean): void;
  /** After a successful save: the stored record and the message to show. */
  onEnregistre(enregistrement: Enregistrement, message: string): void;
  /** The user leaves the form (already confirmed when there were unsaved changes). */
  onQuitter(): void;
  /** Start training mode on this module ("S'entraîner sur ce formulaire"). */
  onDemarrerFormation?(): void;
  /** Account that saves (journal entries); used by the quick creation when `enregistrerDans` is absent. */
  identifiant?: string;
  /** The save path for another table (quick creation of a referenced record). */
  enregistrerDans?(table: string, donnees: Enregistrement, versionBase: number): Promise<ResultatSauvegarde>;
  /** A record was created in another table (quick creation): reload the lists, refresh the counts. */
  onDonneesChangees?(): void;
  /** Filled by the form: what the module screen may ask of it (leave, back, save). */
  poignee?: { current: PoigneeFormulaire | null };
}

export interface PoigneeFormulaire {
  /** Leave the form: opens the unsaved-changes dialog when dirty, unless forced. */
  quitter(force?: boolean): void;
  /** Back request: closes the form's open dialog and answers true, or answers false when none is open. */
  retour(): boolean;
  /** Runs the save, as the submit button does; true when saved. */
  enregistrer(): Promise<boolean>;
}
