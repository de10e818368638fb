// Per-module access, read from the table the core reads too (catalogue/roles.json, "acces_modules").
// The core refuses a module not open to an account; the interface only hides it. Every screen that
// lists modules (menus, dashboard, "Aujourd'hui") asks modulesAutorises.
import rolesJson from '../../catalogue/roles.json';
import { CATALOGUE, type DefinitionModule } from '../core/catalogue';

const ACCES = rolesJson.acces_modules as {
  membre_compte: string;
  tous_les_modules: string[];
  refus: string;
  aucun_module: string;
  commandes: Record<string, { argument?: string; modules?: string[]; si_vrai?: Record<string, string> }>;
};

/** What of an account the rule reads: its role and its stored list of module ids, if any. */
export type CompteModules = { role?: string; modules?: unknown } | null | undefined;

/** The message when the owner unticks every module. */
export const MESSAGE_AUCUN_MODULE = ACCES.aucun_module;

function liste(compte: CompteModules): unknown[] | null {
  const v = compte ? (compte as Record<string, unknown>)[ACCES.membre_compte] : undefined;
  return Array.isArray(v) ? v : null;
}

/** True when the account has every module: the owner always, and any account without a list. */
export function tousLesModules(compte: CompteModules): boolean {
  if (compte?.role && ACCES.tous_les_modules.includes(compte.role)) return true;
  return liste(compte) === null;
}

/** The module ids the account may work on, in the catalogue's order. */
export function modulesAutorises(compte: CompteModules): string[] {
  const l = liste(compte);
  return CATALOGUE.filter((m) => tousLesModules(compte) || (l?.includes(m.id) ?? false)).map((m) => m.id);
}

/** The catalogue's modules the account may work on. */
export function catalogueAutorise(compte: CompteModules): readonly DefinitionModule[] {
  const ids = modulesAutorises(compte);
  return CATALOGUE.filter((m) => ids.includes(m.id));
}

function moduleNomme(nom: string): DefinitionModule | undefined {
  return CATALOGUE.find((m) => m.id === nom || m.table === nom);
}

/** The refusal naming the module (an id or a table) when the account may not work on it, else null. */
export function refusModule(compte: CompteModules, module: string): string | null {
  const m = moduleNomme(module);
  if (!m || modulesAutorises(compte).includes(m.id)) return null;
  return ACCES.refus.replace('{module}', m.nom);
}

/** The modules (tables or ids) a core command works on, read from its arguments. */
export function modulesDeCommande(commande: string, args: Record<string, unknown>): string[] {
  const d = ACCES.commandes[commande];
  if (!d) return [];
  const out: string[] = [];
  if (d.argument && typeof args[d.argument] === 'string') out.push(args[d.argument] as string);
  out.push(...(d.modules ?? []));
  for (const [cle, module] of Object.entries(d.si_vrai ?? {})) if (args[cle] === true) out.push(module);
  return out;
}
