// The form's values: how they start, and what one change does to them.
import {
  num, recalculer, trouverModuleParTable, valeursParDefaut, type DefinitionModule, type Enregistrement,
} from '../../core/catalogue';
import { appliquerRegles } from '../../core/reglesFiches';
import { MESSAGES_REFUS } from '../../security/permissions';
import { lireBrouillon } from './brouillon';
import { cleAffichage } from './presentation';

export const REFUS_CREATION = MESSAGES_REFUS.creation;
export const REFUS_MODIFICATION = MESSAGES_REFUS.modification;

function vide(v: unknown): boolean {
  return v === undefined || v === null || v === '';
}

/** Values of a new record: the draft where it has a value, the defaults elsewhere. */
export function valeursNouvelles(module: DefinitionModule, formation: boolean, maintenant = new Date()): Enregistrement {
  const defauts = valeursParDefaut(module, maintenant);
  const brouillon = lireBrouillon(module.id, formation) ?? {};
  const valeurs: Enregistrement = {};
  for (const champ of module.champs) {
    const b = brouillon[champ.cle];
    valeurs[champ.cle] = vide(b) || (typeof b === 'string' && b.trim() === '') ? defauts[champ.cle] : b;
  }
  // The day of the default (or drafted) meal date, as the core would store it.
  return appliquerRegles(module.table, valeurs);
}

/** Values of a record being changed: its fields and its id, not its other system fields. */
export function valeursModification(module: DefinitionModule, enr: Enregistrement): Enregistrement {
  const valeurs: Enregistrement = {};
  for (const champ of module.champs) valeurs[champ.cle] = vide(enr[champ.cle]) ? '' : enr[champ.cle];
  valeurs.id = enr.id;
  // A record stored before the rules shows what its next save will store.
  return appliquerRegles(module.table, valeurs);
}

export function versionBase(enr: Enregistrement): number {
  const v = Number(enr.version_enregistrement);
  return Number.isFinite(v) && v > 0 ? v : 1;
}

/**
 * One field changed. A reference that names a record carrying a unit price copies that price, so
 * choosing a provision for a menu prices the portion. The record rules follow (a provision's status
 * from its quantity, a menu's day from its date), as the core applies them on save.
 */
export function changerValeur(
  module: DefinitionModule, valeurs: Enregistrement, cle: string, valeur: unknown,
  references: Record<string, Enregistrement[]>,
): Enregistrement {
  const suivantes: Enregistrement = { ...valeurs, [cle]: valeur };
  const champ = module.champs.find((c) => c.cle === cle);
  const texte = typeof valeur === 'string' ? valeur.trim() : '';
  if (champ?.type === 'reference' && champ.reference && texte !== '') {
    const trouve = (references[champ.reference] ?? []).find((r) => cleAffichage(r) === texte);
    const prix = trouve?.prix_unitaire;
    if (trouve && !vide(prix) && module.champs.some((c) => c.cle === 'prix_unitaire')) {
      suivantes.prix_unitaire = num(prix);
    }
  }
  return appliquerRegles(module.table, suivantes);
}

/** The values the form shows and saves: computed fields recomputed. */
export function valeursAffichees(module: DefinitionModule, valeurs: Enregistrement): Enregistrement {
  return recalculer(module, valeurs);
}

/**
 * Fields of the quick creation: the first six that are typed in, plus every required field without a
 * default (else the creation could never pass its own check), in field order.
 */
export function champsCreationRapide(table: string) {
  const cible = trouverModuleParTable(table);
  if (!cible) return [];
  const saisissables = cible.champs.filter((c) => c.type !== 'calcule' && c.type !== 'textarea');
  const premiers = new Set(saisissables.slice(0, 6).map((c) => c.cle));
  const sansDefaut = (c: (typeof cible.champs)[number]) =>
    c.obligatoire && !c.auto && c.type !== 'date' && !((c.type === 'select' || c.type === 'statut') && c.options?.length);
  return saisissables.filter((c) => premiers.has(c.cle) || sansDefaut(c));
}

/**
 * Where typing starts in a new record: the first field the user fills himself, past the automatic
 * code and dates (typing a product name over a selected code would lose both).
 */
export function premierChampSaisi(module: DefinitionModule): string | undefined {
  return module.champs.find((c) => c.type !== 'calcule' && c.auto === undefined)?.cle;
}
