// CSV files of a module list, as spreadsheets in French-speaking countries write them: UTF-8 with a
// byte order mark (so the accents survive a double click), ";" between cells, CR LF between lines.
// This file holds the text rules only; echangeCsv.ts reads and writes the files.
import {
  dateDuJour,
  evaluerExpression,
  valeurAutomatique,
  type DefinitionChamp,
  type DefinitionModule,
  type Enregistrement,
} from '../core/catalogue';
import { erreurNombre, lireSaisieNombre } from '../workspace/saisie/nombre';

export const BOM = '\uFEFF';
export const SEPARATEUR = ';';
export const FIN_DE_LIGNE = '\r\n';
export const TYPE_MIME_CSV = 'text/csv;charset=utf-8';

const A_GUILLEMETS = /[;"\r\n]/;

function texteValeur(valeur: unknown): string {
  if (valeur === null || valeur === undefined) return '';
  if (typeof valeur === 'string') return valeur;
  if (typeof valeur === 'number' || typeof valeur === 'boolean') return String(valeur);
  return JSON.stringify(valeur);
}

/**
 * Spreadsheets run a cell that begins with = + - @ (or a tab or carriage return before one) as a
 * formula. Such a text is written after an apostrophe, the form spreadsheets show as plain text; a
 * text that already begins with an apostrophe gets one more, so reading back gives every text as it was.
 * A number stays bare: -1500 is a value, never a formula.
 */
const DEBUT_DE_FORMULE = /^[=+\-@\t\r']/;
const DEBUT_NEUTRALISE = /^'[=+\-@\t\r']/;

export function neutraliserFormule(valeur: unknown): string {
  const texte = texteValeur(valeur);
  return typeof valeur === 'string' && DEBUT_DE_FORMULE.test(texte) ? `'${texte}` : texte;
}

/** The text a cell written by neutraliserFormule held; any other cell as it is. */
export function lireCelluleNeutralisee(cellule: string): string {
  return DEBUT_NEUTRALISE.test(cellule) ? cellule.slice(1) : cellule;
}

/** One cell: made safe from formulas, then quoted, with its quotes doubled, only when it holds ";", a double quote, CR or LF. */
export function echapperCellule(valeur: unknown): string {
  const texte = neutraliserFormule(valeur);
  return A_GUILLEMETS.test(texte) ? `"${texte.replace(/"/g, '""')}"` : texte;
}

/** The whole file: the labels, then one line per record, every field in definition order. */
export function texteCsv(module: DefinitionModule, enregistrements: readonly Enregistrement[]): string {
  const lignes = [module.champs.map((c) => echapperCellule(c.libelle)).join(SEPARATEUR)];
  for (const enr of enregistrements) lignes.push(module.champs.map((c) => echapperCellule(enr[c.cle])).join(SEPARATEUR));
  return BOM + lignes.join(FIN_DE_LIGNE);
}

/** `<module id>-<DD-MM-YYYY>.csv`, today's local date. */
export function nomFichierCsv(moduleId: string, maintenant: Date = new Date()): string {
  return `${moduleId}-${dateDuJour(maintenant).replace(/\//g, '-')}.csv`;
}

/** A file that cannot be read as CSV text; the import reports it with its one message. */
export class CsvIllisible extends Error {}

const GUILLEMET = 0x22;
const LF = 0x0a;
const CR = 0x0d;

/** A line of the file and its row number as a spreadsheet shows it (the header is row 1). */
export interface LigneCsv {
  texte: string;
  numero: number;
}

/**
 * The lines of a text, cut at CR LF or LF outside quoted values (a break inside quotes belongs to the
 * value); blank lines dropped, though they still count in the row numbers. A text that ends inside
 * quotes is refused: one stray quote would otherwise swallow every line after it into one cell.
 */
export function decouperLignesNumerotees(texte: string): LigneCsv[] {
  const lignes: LigneCsv[] = [];
  let entreGuillemets = false;
  let debut = 0;
  let numero = 1;
  const garder = (fin: number) => {
    const ligne = texte.slice(debut, fin);
    if (ligne.trim() !== '') lignes.push({ texte: ligne, numero });
  };
  for (let i = 0; i < texte.length; i++) {
    const c = texte.charCodeAt(i);
    if (c === GUILLEMET) entreGuillemets = !entreGuillemets;
    else if (c === LF && !entreGuillemets) {
      garder(i > debut && texte.charCodeAt(i - 1) === CR ? i - 1 : i);
      debut = i + 1;
      numero++;
    }
  }
  if (entreGuillemets) throw new CsvIllisible('guillemets non refermés');
  garder(texte.length);
  return lignes;
}

export function decouperLignes(texte: string): string[] {
  return decouperLignesNumerotees(texte).map((l) => l.texte);
}

/** The cells of one line, each trimmed (quoted parts included). */
export function analyserLigne(ligne: string, separateur: string): string[] {
  const cellules: string[] = [];
  let cellule = '';
  let entreGuillemets = false;
  for (let i = 0; i < ligne.length; i++) {
    const c = ligne[i];
    if (entreGuillemets) {
      if (c === '"' && ligne[i + 1] === '"') {
        cellule += '"';
        i++;
      } else if (c === '"') entreGuillemets = false;
      else cellule += c;
    } else if (c === '"') entreGuillemets = true;
    else if (c === separateur) {
      cellules.push(cellule.trim());
      cellule = '';
    } else cellule += c;
  }
  cellules.push(cellule.trim());
  return cellules;
}

const NUMERIQUES = new Set(['entier', 'decimal', 'montant']);

/** A number cell the field does not take ("1,5" for a quantity, "abc"); the message names the field. */
export class NombreRefuse extends Error {}

/**
 * A number cell, read by the form's rule: spaces of every kind and a currency ignored ("1 250 000 FCFA"),
 * "," or "." as the decimal mark only where the field takes decimals; an empty cell reads 0.
 */
export function lireNombre(cellule: string, champ: Pick<DefinitionChamp, 'libelle' | 'type'>): number {
  // "decimal" is the one number type that takes a decimal mark; quantities and amounts are whole.
  const decimales = (champ.type as string) === 'decimal';
  const lu = lireSaisieNombre(cellule, decimales);
  if ('erreur' in lu) throw new NombreRefuse(erreurNombre(champ.libelle, cellule, decimales));
  return lu.valeur === '' ? 0 : lu.valeur;
}

/** Text of a file's bytes: UTF-8 only (a legacy encoding would silently turn accents into garbage). */
export function texteDepuisOctets(octets: Uint8Array): string {
  let texte: string;
  try {
    texte = new TextDecoder('utf-8', { fatal: true }).decode(octets);
  } catch {
    throw new CsvIllisible('pas du texte UTF-8');
  }
  // Control characters other than tab and line breaks only come from binary files.
  if (/[\u0000-\u0008\u000b\u000c\u000e-\u001f]/.test(texte)) throw new CsvIllisible('fichier binaire');
  return texte.startsWith(BOM) ? texte.slice(BOM.length) : texte;
}

/** The field each column of the header names, by key or label, letter case ignored. */
export function colonnesDuFichier(module: DefinitionModule, entete: string[]): (DefinitionChamp | undefined)[] {
  return entete.map((cellule) => {
    const nom = cellule.toLowerCase();
    return module.champs.find((c) => c.cle.toLowerCase() === nom || c.libelle.toLowerCase() === nom);
  });
}

/**
 * One data line as a new record: its matched cells, then computed fields and automatic values.
 * Throws NombreRefuse for a number cell its field does not take.
 */
export function enregistrementDepuisLigne(
  module: DefinitionModule,
  colonnes: (DefinitionChamp | undefined)[],
  cellules: string[],
  maintenant: Date,
): Enregistrement {
  const enr: Enregistrement = { est_exemple: false };
  colonnes.forEach((champ, j) => {
    if (!champ || j >= cellules.length) return;
    const texte = lireCelluleNeutralisee(cellules[j]);
    enr[champ.cle] = NUMERIQUES.has(champ.type) ? lireNombre(texte, champ) : texte;
  });
  for (const champ of module.champs) {
    if (champ.type === 'calcule' && champ.calcule !== undefined) {
      enr[champ.cle] = evaluerExpression(champ.calcule, enr);
      continue;
    }
    const valeur = enr[champ.cle];
    if (valeur === undefined || valeur === null || valeur === '') {
      const auto = valeurAutomatique(champ, maintenant);
      if (auto !== undefined) enr[champ.cle] = auto;
    }
  }
  return enr;
}

export interface LectureCsv {
  /** The header and the data lines, blank lines dropped; fewer than two means nothing to import. */
  lignes: string[];
  /** The row number of each line in the file, blank rows counted. */
  numeros: number[];
  separateur: string;
  colonnes: (DefinitionChamp | undefined)[];
}

/** Cuts the text and reads its header: ";" when the header holds one, else ",". */
export function lireEntete(module: DefinitionModule, texte: string): LectureCsv {
  const numerotees = decouperLignesNumerotees(texte);
  const lignes = numerotees.map((l) => l.texte);
  const numeros = numerotees.map((l) => l.numero);
  const separateur = lignes.length > 0 && !lignes[0].includes(';') ? ',' : ';';
  const colonnes = lignes.length > 0 ? colonnesDuFichier(module, analyserLigne(lignes[0], separateur)) : [];
  return { lignes, numeros, separateur, colonnes };
}
