// Roles and what each may do, read from the table the core reads too (catalogue/roles.json). The core
// decides; the interface only hides what a role may not do and says why an action is refused.
import rolesJson from '../../catalogue/roles.json';

export type Role = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur';

export interface Permissions {
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
}

interface DefinitionRole {
  valeur: string;
  libelle: string;
  permissions: Permissions;
}

const ROLES = rolesJson.roles as readonly DefinitionRole[];
const PAR_DEFAUT = ROLES.find((r) => r.valeur === rolesJson.role_par_defaut) as DefinitionRole;

function definition(role: string | undefined): DefinitionRole {
  return ROLES.find((r) => r.valeur === role) ?? PAR_DEFAUT;
}

/** Any unknown role, or none, gets the default role's rights (a reader's). */
export function permissionsDuRole(role: string | undefined): Permissions {
  return { ...definition(role).permissions };
}

export function libelleRole(role: string | undefined): string {
  return definition(role).libelle;
}

export const LIBELLES_ROLES: Record<Role, string> = Object.fromEntries(
  ROLES.map((r) => [r.valeur, r.libelle]),
) as Record<Role, string>;

/** Screens reserved to a permission, never opened on a Secondary device. */
export const ECRANS_GARDES = rolesJson.ecrans_gardes as Record<
  string,
  { permission: keyof Permissions; refuse_sur_secondaire: boolean }
>;

export const MESSAGES_REFUS = rolesJson.messages_refus;

/** The writes a Wi-Fi device may send, each with the permissions it needs in order (the core's device actor). */
export type EcritureAppareil = 'upsert' | 'delete';
const ECRITURES_APPAREIL = rolesJson.acteurs.appareil.ecritures as Record<
  EcritureAppareil,
  readonly { permission: keyof Permissions; refus: keyof typeof MESSAGES_REFUS }[]
>;

/** Why a device of this role may not send this write, or null when it may. */
export function refusEcritureAppareil(role: string | undefined, ecriture: EcritureAppareil): string | null {
  const permissions = permissionsDuRole(role);
  const manque = ECRITURES_APPAREIL[ecriture].find((c) => !permissions[c.permission]);
  return manque ? MESSAGES_REFUS[manque.refus] : null;
}

/** The name the core's own work (the Wi-Fi pull cycle) is journalled under. */
export const ACTEUR_SYSTEME: string = rolesJson.acteurs.systeme.identifiant;
