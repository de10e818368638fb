// Money in and money out: wherever budget movements are summed, income counts plus and spending minus,
// and the total is the net ("Solde") with the income and the spending beside it. A module takes part
// when it has a direction field (`type_mouvement`); every other module keeps its plain sums.
import { num, type DefinitionModule, type Enregistrement } from '../core/catalogue';
import { formaterMontant } from '../lib/montant';
import { arrondiCentieme, ligneTotaux, type ColonneTelephone } from './colonnesTelephone';

export const CLE_SENS = 'type_mouvement';

export interface RegleSolde {
  /** The field that tells income from spending. */
  cleSens: string;
  /** The amount the direction applies to. */
  cleMontant: string;
}

const regles = new WeakMap<DefinitionModule, RegleSolde | null>();

/** The same object for the same module, so that derived values keep their inputs. */
export function regleSolde(module: DefinitionModule): RegleSolde | null {
  let regle = regles.get(module);
  if (regle === undefined) {
    const montant = module.champs.some((c) => c.cle === CLE_SENS) ? module.champs.find((c) => c.type === 'montant') : undefined;
    regle = montant ? { cleSens: CLE_SENS, cleMontant: montant.cle } : null;
    regles.set(module, regle);
  }
  return regle;
}

/** "Entrée" (any case, with or without its accent) is income; anything else is spending. */
export function estEntree(enr: Enregistrement, cleSens: string = CLE_SENS): boolean {
  const v = enr[cleSens];
  return typeof v === 'string' && /entr/i.test(v);
}

export interface Solde {
  entrees: number;
  sorties: number;
  solde: number;
  nbEntrees: number;
  nbSorties: number;
}

export function calculerSolde(enregistrements: readonly Enregistrement[], regle: RegleSolde): Solde {
  let entrees = 0;
  let sorties = 0;
  let nbEntrees = 0;
  for (const enr of enregistrements) {
    const m = num(enr[regle.cleMontant]);
    if (estEntree(enr, regle.cleSens)) {
      entrees += m;
      nbEntrees++;
    } else sorties += m;
  }
  entrees = arrondiCentieme(entrees);
  sorties = arrondiCentieme(sorties);
  return {
    entrees, sorties, solde: arrondiCentieme(entrees - sorties), nbEntrees, nbSorties: enregistrements.length - nbEntrees,
  };
}

export const texteEntrees = (s: Solde, devise: string) => `+${formaterMontant(s.entrees, devise)}`;
export const texteSorties = (s: Solde, devise: string) => `${s.sorties > 0 ? '-' : ''}${formaterMontant(s.sorties, devise)}`;
export const texteSolde = (s: Solde, devise: string) => `${s.solde > 0 ? '+' : ''}${formaterMontant(s.solde, devise)}`;

/**
 * The phone footer: one row for a module with plain sums, three for budget movements (income,
 * spending, net), or null when no money column is shown.
 */
export function lignesPiedTelephone(
  colonnes: readonly ColonneTelephone[],
  affichees: readonly Enregistrement[],
  devise: string,
  regle: RegleSolde | null,
): string[][] | null {
  const simple = ligneTotaux(colonnes, affichees, devise);
  const i = regle ? colonnes.findIndex((c) => c.champ.cle === regle.cleMontant) : -1;
  if (!simple || !regle || i < 0) return simple ? [simple] : null;
  const s = calculerSolde(affichees, regle);
  const ligne = (libelle: string, montant: string) =>
    colonnes.map((_c, j) => (j === i ? montant : j === 0 ? libelle : simple[j]));
  return [
    ligne(`Entrées (${s.nbEntrees})`, texteEntrees(s, devise)),
    ligne(`Sorties (${s.nbSorties})`, texteSorties(s, devise)),
    ligne(`Solde (${affichees.length})`, texteSolde(s, devise)),
  ];
}

/**
 * The "TOTAL (n)" row of a list document of budget movements: the net under the amount, named, with the
 * income and the spending in the free cell before it. Null when the module or the columns do not apply.
 */
export function ligneTotauxSignee(
  module: DefinitionModule,
  colonnes: readonly string[],
  enregistrements: readonly Enregistrement[],
  devise: string,
): string[] | null {
  const regle = regleSolde(module);
  const i = regle ? colonnes.indexOf(regle.cleMontant) : -1;
  if (!regle || i < 0) return null;
  const s = calculerSolde(enregistrements, regle);
  const ligne = colonnes.map(() => '');
  ligne[0] = `TOTAL (${enregistrements.length})`;
  ligne[i] = `Solde ${texteSolde(s, devise)}`;
  const detail = `Entrées ${texteEntrees(s, devise)} · Sorties ${texteSorties(s, devise)}`;
  let libre = -1;
  for (let j = i - 1; j > 0; j--) if (ligne[j] === '') {
    libre = j;
    break;
  }
  if (libre > 0) ligne[libre] = detail;
  else if (i !== 0) ligne[0] += ` · ${detail}`;
  else ligne[0] = `TOTAL (${enregistrements.length}) · ${detail} · Solde ${texteSolde(s, devise)}`;
  return ligne;
}
