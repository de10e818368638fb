// Reading a module's records, and the tables its reference fields point to, for one mode
// (training or not): training records never mix with real ones.
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import type { SourceDonnees } from '../data/source';
import { enTexte } from './champs';

export function estFormation(enr: Enregistrement): boolean {
  return enr.est_formation === true;
}

function toutOrdonner(enregistrements: readonly Enregistrement[], formation: boolean): Enregistrement[] {
  return enregistrements
    .filter((e) => estFormation(e) === formation)
    .map((e) => ({ e, cle: enTexte(e.modifie_le) }))
    .sort((a, b) => (a.cle < b.cle ? 1 : a.cle > b.cle ? -1 : 0))
    .map((x) => x.e);
}

// The last order given for a table and mode: a phone's refresh hands back the same record objects
// but the few it changed, so the list is brought up to date instead of sorted again.
interface Ordre {
  lus: Set<Enregistrement>;
  ordre: Enregistrement[];
}
const ORDRES = new Map<string, Ordre>();
const ORDRES_GARDES = 16;
const CHANGES_AU_PLUS = 64;

function mettreAJour(avant: Ordre, lus: Set<Enregistrement>, enregistrements: readonly Enregistrement[], formation: boolean): Enregistrement[] | null {
  const nouveaux: Enregistrement[] = [];
  for (const e of enregistrements) {
    if (avant.lus.has(e)) continue;
    if (nouveaux.length === CHANGES_AU_PLUS) return null;
    nouveaux.push(e);
  }
  const ordre = avant.ordre.filter((e) => lus.has(e));
  for (const e of nouveaux) {
    if (estFormation(e) !== formation) continue;
    const cle = enTexte(e.modifie_le);
    // After every record changed at the same instant or later, as a stable sort of the list puts it.
    let bas = 0;
    let haut = ordre.length;
    while (bas < haut) {
      const milieu = (bas + haut) >>> 1;
      if (enTexte(ordre[milieu].modifie_le) >= cle) bas = milieu + 1;
      else haut = milieu;
    }
    ordre.splice(bas, 0, e);
  }
  return ordre;
}

/**
 * Keeps the records of the mode, most recently changed first. With `cle` (the table's name), the
 * order given last time for that table is brought up to date when only a few records changed.
 */
export function ordonnerChargement(enregistrements: readonly Enregistrement[], formation: boolean, cle?: string): Enregistrement[] {
  if (cle === undefined) return toutOrdonner(enregistrements, formation);
  const nom = `${cle}\u0000${formation}`;
  const lus = new Set(enregistrements);
  const avant = ORDRES.get(nom);
  const ordre = (avant && mettreAJour(avant, lus, enregistrements, formation)) ?? toutOrdonner(enregistrements, formation);
  ORDRES.delete(nom);
  ORDRES.set(nom, { lus, ordre });
  if (ORDRES.size > ORDRES_GARDES) ORDRES.delete(ORDRES.keys().next().value as string);
  return ordre.slice();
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
  return lu.ok ? ordonnerChargement(lu.valeur, formation, table) : [];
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
  return { ok: true, enregistrements: ordonnerChargement(lu.valeur, formation, module.table), references };
}
