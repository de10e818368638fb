// The module catalogue as the interface sees it: the same JSON the core embeds, plus the evaluator
// of its declarative formulas (kept in step with core/catalogue/formulas.cpp by catalogue/vecteurs.json).
import modulesJson from '../../catalogue/modules.json';

export type TypeChamp =
  | 'texte' | 'textarea' | 'select' | 'statut' | 'entier' | 'montant' | 'calcule' | 'date' | 'reference';

export type Expression =
  | string
  | number
  | { plancher0: Expression }
  | { produit: Expression[] }
  | { difference: [Expression, Expression] }
  | { si: Condition; alors: Expression; sinon: Expression };

export type Condition =
  | { egal: [string, string] }
  | { different: [string, string] }
  | { contientMinuscule: [string, string] }
  | { inferieurOuEgal: [Expression, Expression] }
  | { et: Condition[] }
  | { ou: Condition[] }
  | { non: Condition };

export interface FormuleIndicateur {
  agregat: 'nombre' | 'somme';
  valeur?: Expression;
  filtre?: Condition;
}

export type Generateur = { type: 'code'; prefixe: string } | { type: 'aujourdhui' };

export interface DefinitionChamp {
  cle: string;
  libelle: string;
  type: TypeChamp;
  obligatoire: boolean;
  court: boolean;
  auto?: Generateur;
  options?: string[];
  calcule?: Expression;
  reference?: string;
}

export interface Indicateur {
  libelle: string;
  estMontant: boolean;
  formule: FormuleIndicateur;
}

export interface EntreeDocument {
  id: string;
  nom: string;
  format: 'A4';
  signable: true;
}

export type Enregistrement = Record<string, unknown>;

export interface DefinitionModule {
  id: string;
  nom: string;
  nomCourt: string;
  icone: string;
  table: string;
  objetCentral: string;
  champs: DefinitionChamp[];
  colonnes: string[];
  triDefaut: { colonne: string; sens: 'asc' | 'desc' };
  indicateurs: Indicateur[];
  documents: EntreeDocument[];
  exemples: Enregistrement[];
}

export const CATALOGUE: readonly DefinitionModule[] = modulesJson as unknown as DefinitionModule[];

export function trouverModule(id: string): DefinitionModule | undefined {
  return CATALOGUE.find((m) => m.id === id);
}

export function trouverModuleParTable(table: string): DefinitionModule | undefined {
  return CATALOGUE.find((m) => m.table === table);
}

export const TABLES_MODULES: ReadonlySet<string> = new Set(CATALOGUE.map((m) => m.table));

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/** A value read as a number; empty or not a number reads 0. */
export function num(valeur: unknown): number {
  if (typeof valeur === 'number') return Number.isFinite(valeur) ? valeur : 0;
  if (typeof valeur === 'boolean') return valeur ? 1 : 0;
  if (typeof valeur !== 'string') return 0;
  const texte = valeur.trim();
  if (texte === '' || !DECIMAL.test(texte)) return 0;
  const n = Number(texte);
  return Number.isFinite(n) ? n : 0;
}

function texte(valeur: unknown): string {
  if (typeof valeur === 'string') return valeur;
  if (valeur === null || valeur === undefined) return '';
  if (typeof valeur === 'number') return String(valeur);
  return JSON.stringify(valeur);
}

function lowerAscii(s: string): string {
  return s.replace(/[A-Z]/g, (c) => c.toLowerCase());
}

export function evaluerExpression(e: Expression, enr: Enregistrement): number {
  if (typeof e === 'string') return num(enr[e]);
  if (typeof e === 'number') return e;
  if ('plancher0' in e) return Math.max(0, evaluerExpression(e.plancher0, enr));
  if ('produit' in e) return e.produit.reduce((p: number, f) => p * evaluerExpression(f, enr), 1);
  if ('difference' in e) return evaluerExpression(e.difference[0], enr) - evaluerExpression(e.difference[1], enr);
  if ('si' in e) return evaluerCondition(e.si, enr) ? evaluerExpression(e.alors, enr) : evaluerExpression(e.sinon, enr);
  throw new Error('Formule inconnue.');
}

export function evaluerCondition(c: Condition, enr: Enregistrement): boolean {
  if ('egal' in c) return texte(enr[c.egal[0]]) === c.egal[1];
  if ('different' in c) return texte(enr[c.different[0]]) !== c.different[1];
  if ('contientMinuscule' in c) {
    // The needle is plain ASCII: lowering ASCII letters matches every casing of it, as the core does.
    return lowerAscii(texte(enr[c.contientMinuscule[0]])).includes(lowerAscii(c.contientMinuscule[1]));
  }
  if ('inferieurOuEgal' in c) {
    return evaluerExpression(c.inferieurOuEgal[0], enr) <= evaluerExpression(c.inferieurOuEgal[1], enr);
  }
  if ('et' in c) return c.et.every((p) => evaluerCondition(p, enr));
  if ('ou' in c) return c.ou.some((p) => evaluerCondition(p, enr));
  if ('non' in c) return !evaluerCondition(c.non, enr);
  throw new Error('Condition inconnue.');
}

/** Returns a copy of the record with every computed field recomputed, in field order. */
export function recalculer(module: DefinitionModule, enr: Enregistrement): Enregistrement {
  const resultat: Enregistrement = { ...enr };
  for (const champ of module.champs) {
    if (champ.type === 'calcule' && champ.calcule !== undefined) {
      resultat[champ.cle] = evaluerExpression(champ.calcule, resultat);
    }
  }
  return resultat;
}

export interface ValeurIndicateur {
  libelle: string;
  estMontant: boolean;
  valeur: number;
}

export function evaluerIndicateurs(module: DefinitionModule, enregistrements: Enregistrement[]): ValeurIndicateur[] {
  return module.indicateurs.map((ind) => {
    const { agregat, valeur, filtre } = ind.formule;
    let total = 0;
    for (const enr of enregistrements) {
      if (filtre && !evaluerCondition(filtre, enr)) continue;
      total += agregat === 'somme' && valeur !== undefined ? evaluerExpression(valeur, enr) : 1;
    }
    return { libelle: ind.libelle, estMontant: ind.estMontant, valeur: total };
  });
}

function deuxChiffres(n: number): string {
  return String(n).padStart(2, '0');
}

/** Prefix-YYYY-NNNN, NNNN being the last four digits of the millisecond clock. */
export function codeAuto(prefixe: string, maintenant: Date = new Date()): string {
  const ms = String(maintenant.getTime());
  return `${prefixe}-${maintenant.getFullYear()}-${ms.slice(-4)}`;
}

/** The local date of an instant as records store dates: DD/MM/YYYY. */
export function dateDuJour(maintenant: Date): string {
  return `${deuxChiffres(maintenant.getDate())}/${deuxChiffres(maintenant.getMonth() + 1)}/${maintenant.getFullYear()}`;
}

/** The value a field's generator gives (an auto code or today's date), or undefined without one. */
export function valeurAutomatique(champ: DefinitionChamp, maintenant: Date = new Date()): string | undefined {
  if (champ.auto?.type === 'code') return codeAuto(champ.auto.prefixe, maintenant);
  if (champ.auto?.type === 'aujourdhui') return dateDuJour(maintenant);
  return undefined;
}

/** Initial values of a new record. */
export function valeursParDefaut(module: DefinitionModule, maintenant: Date = new Date()): Enregistrement {
  const enr: Enregistrement = {};
  for (const champ of module.champs) {
    const auto = valeurAutomatique(champ, maintenant);
    // A date without a generator means something to come (an expiry, a due date): it starts empty.
    if (auto !== undefined) enr[champ.cle] = auto;
    else if ((champ.type === 'select' || champ.type === 'statut') && champ.options?.length) enr[champ.cle] = champ.options[0];
    else enr[champ.cle] = '';
  }
  return enr;
}
