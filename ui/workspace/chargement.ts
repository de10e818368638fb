// Reading a module's records, and the tables its reference fields point to, for one mode
// (training or not): training records never mix with real ones.
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import type { SourceDonnees } from '../data/source';
import { enTexte } from './champs';

export function estFormation(enr: Enregistrement): boolean {
  return enr.est_formation === true;
}

/** Keeps the records of the mode, most recently changed first. */
export function ordonnerChargement(enregistrements: readonly Enregistrement[], formation: boolean): Enregistrement[] {
  return enregistrements
    .filter((e) => estFormation(e) === formation)
    .map((e) => ({ e, cle: enTexte(e.modifie_le) }))
    .sort((a, b) => (a.cle < b.cle ? 1 : a.cle > b.cle ? -1 : 0))
    .map((x) => x.e);
}

export interface ResultatChargement {
  ok: boolean;
  enregistrements: Enregistrement[];
  references: Record<string, Enregistrement[]>;
  message?: string;
}

export const MESSAGE_LECTURE_IMPOSSIBLE = 'Lecture des données impossible\u00a0: ';

async function lireSansEchec(source: SourceDonnees, table: string, formation: boolean): Promise<Enregistrement[]> {
  const lu = await source.lireTable(table, formation);
  return lu.ok ? ordonnerChargement(lu.valeur, formation) : [];
}

export async function chargerModule(
  source: SourceDonnees,
  module: DefinitionModule,
  formation: boolean,
): Promise<ResultatChargement> {
  const tablesReferencees = [
    ...new Set(module.champs.filter((c) => c.type === 'reference' && c.reference).map((c) => c.reference as string)),
  ];
  const references: Record<string, Enregistrement[]> = {};
  await Promise.all(
    tablesReferencees.map(async (t) => {
      references[t] = await lireSansEchec(source, t, formation);
    }),
  );
  const lu = await source.lireTable(module.table, formation);
  if (!lu.ok) {
    return { ok: false, enregistrements: [], references, message: `${MESSAGE_LECTURE_IMPOSSIBLE}${lu.message.replace(/\.?$/, '.')}` };
  }
  return { ok: true, enregistrements: ordonnerChargement(lu.valeur, formation), references };
}
