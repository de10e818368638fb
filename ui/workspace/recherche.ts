// Accent-free, case-free search: "cereales" finds "Céréales & Féculents". Amounts and dates are found
// as the screens show them: "45 000", "45 000 FCFA" (any kind of space) and "45000" find the stored
// 45000; "30/11/26" finds 30/11/2026.
import type { Enregistrement } from '../core/catalogue';
import { enTexte } from './champs';

const MARQUES = /[\u0300-\u036f]/g;
const ESPACES_INSECABLES = /[\u00a0\u202f]/g;
/** A thousands space: between a digit and a group of exactly three digits. */
const ESPACE_MILLIERS = /(\d) (?=\d{3}(?!\d))/g;
/** A currency after a number in the query: the stored values never carry one. */
const DEVISE_APRES_NOMBRE = /(\d) ?(?:f ?cfa|cfa|xaf|xof|cdf)(?![a-z])/g;
const DATE = /^(\d{2}\/\d{2}\/)(\d{2})(\d{2})$/;

/** Base letters only, lower case, every space an ordinary one: what both sides are compared as. */
export function normaliser(texte: string): string {
  return texte.normalize('NFD').replace(MARQUES, '').toLowerCase().replace(ESPACES_INSECABLES, ' ');
}

function sansEspacesMilliers(texte: string): string {
  return texte.replace(ESPACE_MILLIERS, '$1');
}

/** The query as compared: normalised, trimmed, thousands spaces and a currency after a number dropped. */
export function normaliserRequete(requete: string): string {
  return sansEspacesMilliers(normaliser(requete).trim()).replace(DEVISE_APRES_NOMBRE, '$1').trim();
}

/** One value as searched, plus the other forms the screens show it in. */
function formesRecherche(valeur: unknown): string {
  const texte = sansEspacesMilliers(normaliser(enTexte(valeur)));
  if (typeof valeur === 'number' && !Number.isInteger(valeur)) return `${texte} ${Math.round(valeur)}`;
  const date = DATE.exec(texte);
  if (date) return `${texte} ${date[1]}${date[3]}`;
  return texte;
}

/** Every value of the record, system fields included, as one searchable text. */
export function texteRecherche(enr: Enregistrement): string {
  return Object.values(enr).map(formesRecherche).join(' ');
}
