// The displayed list: status filter, search, sort. Each record's search text is prepared once per
// load, and the sort is applied to the whole list first so that a keystroke only filters.
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import { champStatut, enTexte } from './champs';
import { normaliserRequete, texteRecherche } from './recherche';
import { trierPar, type Tri } from './tri';

export const TOUS = 'TOUS';

export interface EntreeListe {
  enr: Enregistrement;
  /** Position in load order (most recently changed first). */
  rang: number;
  recherche: string;
}

export function preparerEntrees(enregistrements: readonly Enregistrement[]): EntreeListe[] {
  return enregistrements.map((enr, rang) => ({ enr, rang, recherche: texteRecherche(enr) }));
}

export function trierEntrees(module: DefinitionModule, entrees: readonly EntreeListe[], tri: Tri): EntreeListe[] {
  return trierPar(module, entrees, tri, (e) => e.enr, (e) => e.rang);
}

/** Keeps the order of `entrees`. */
export function filtrerEntrees(
  module: DefinitionModule,
  entrees: readonly EntreeListe[],
  filtreStatut: string,
  recherche: string,
): EntreeListe[] {
  const cleStatut = filtreStatut !== TOUS ? champStatut(module)?.cle : undefined;
  const requete = normaliserRequete(recherche);
  if (cleStatut === undefined && requete === '') return entrees as EntreeListe[];
  return entrees.filter(
    (e) =>
      (cleStatut === undefined || enTexte(e.enr[cleStatut]) === filtreStatut) &&
      (requete === '' || e.recherche.includes(requete)),
  );
}

/**
 * A filter the list was opened with (a group of the dashboard's "Aujourd'hui" card, a key figure): the
 * list shows exactly these records, names the filter above them, and one control takes it away.
 */
export interface FiltreEnregistrements {
  libelle: string;
  ids: ReadonlySet<string>;
}

export function filtreParIds(libelle: string, ids: Iterable<unknown>): FiltreEnregistrements {
  return { libelle, ids: new Set([...ids].map(String)) };
}

/** Keeps the order of `entrees`. */
export function garderFiltre(entrees: readonly EntreeListe[], filtre: FiltreEnregistrements | null): EntreeListe[] {
  if (!filtre) return entrees as EntreeListe[];
  return entrees.filter((e) => filtre.ids.has(String(e.enr.id)));
}

export interface CriteresListe {
  recherche: string;
  filtreStatut: string;
  tri: Tri;
}

/** The whole derivation in one call (the screen memoises the two steps separately). */
export function listeAffichee(
  module: DefinitionModule,
  entrees: readonly EntreeListe[],
  criteres: CriteresListe,
): Enregistrement[] {
  return filtrerEntrees(module, trierEntrees(module, entrees, criteres.tri), criteres.filtreStatut, criteres.recherche).map(
    (e) => e.enr,
  );
}
