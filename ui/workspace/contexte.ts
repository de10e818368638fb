// What the shell hands to the module screen, and what the module screen tells the shell.
import type { DefinitionModule } from '../core/catalogue';
import type { SourceDonnees } from '../data/source';
import type { ProfilStructure } from '../lib/montant';
import type { Permissions } from '../security/permissions';
import type { FiltreEnregistrements } from './liste';

export type VueModule = 'liste' | 'formulaire' | 'fiche';

/** How the module is opened from elsewhere (the dashboard): on one record, or on exactly some records. */
export interface OuvertureModule {
  ficheId?: string;
  filtre?: FiltreEnregistrements;
}

export interface ProprietesEcranModule {
  module: DefinitionModule;
  source: SourceDonnees;
  /** identifiant of the current account (journal entries, tombstones). */
  identifiant: string;
  permissions: Permissions;
  structure: ProfilStructure;
  /** Currency of the structure profile, e.g. "FCFA". */
  devise: string;
  formation: boolean;
  /** Phone layout of the shell (narrow window, or a phone held sideways). */
  telephone: boolean;
  onVue(vue: VueModule): void;
  onFormulaireModifie(modifie: boolean): void;
  onDonneesChangees(): void;
  onDemarrerFormation?(): void;
  /** Grows when writes made elsewhere (Wi-Fi devices) reached the store: the list reads again. */
  ecrituresExternes?: number;
  ouverture?: OuvertureModule;
}
