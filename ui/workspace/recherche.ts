// Accent-free, case-free search: "cereales" finds "Céréales & Féculents".
import type { Enregistrement } from '../core/catalogue';
import { enTexte } from './champs';

const MARQUES = /[\u0300-\u036f]/g;

/** Base letters only, lower case: what both the query and the records are compared as. */
export function normaliser(texte: string): string {
  return texte.normalize('NFD').replace(MARQUES, '').toLowerCase();
}

/** The query as compared: normalised and trimmed. */
export function normaliserRequete(requete: string): string {
  return normaliser(requete).trim();
}

/** Every value of the record, system fields included, as one searchable text. */
export function texteRecherche(enr: Enregistrement): string {
  return normaliser(Object.values(enr).map(enTexte).join(' '));
}
