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
}
