// Where each field of the form goes: weighted rows on wide screens, one field per row on medium ones,
// halves and wholes on phones. The weights follow what a field usually holds, so short values share a row.
import type { DefinitionChamp } from '../../core/catalogue';
import { libelleFormulaire } from './presentation';

export type ProfilLargeur = 'pleine_largeur' | 'compact' | 'modere' | 'genereux' | 'etendu';
export type ModeDisposition = 'bureau' | 'moyen' | 'telephone';

export const POIDS: Record<ProfilLargeur, number> = {
  pleine_largeur: 100, compact: 10, modere: 20, genereux: 30, etendu: 40,
};

export interface CaseDisposition {
  champ: DefinitionChamp;
  /** Share of the row, in percent. */
  largeur: number;
}
export type LigneDisposition = CaseDisposition[];

const REMARQUES = /observation|commentaire|remarque|consigne|^notes?$|_notes?$/;
const COMPTAGE = /^(quantite|seuil_alerte|duree_minutes|age)$|^(quantite|seuil|nombre|nb)_/;
const ARGENT_COMPTEUR_ANNEE = /montant|prix|cout|salaire|solde|total|somme|compteur|annee/;
const PREFIXE_CODE = /^(code|ref|reference|numero|num|matricule)(_|$)/;
const LIEU = /lieu|adresse|quartier|emplacement|localite|site/;
const LIEU_CATEGORIE_POSTE = /categorie|poste|fonction|lieu|adresse|quartier|emplacement|localite|site/;
const PERSONNE_DESIGNATION = /nom_complet|responsable|designation|article|^nom$|^nom_|prenom|intitule|beneficiaire/;
const VILLE_TELEPHONE_CODE = /ville|telephone|tel|whatsapp|code|ref/;

export function profilLargeur(champ: DefinitionChamp): ProfilLargeur {
  const cle = champ.cle.toLowerCase();
  if (champ.type === 'textarea' || REMARQUES.test(cle)) return 'pleine_largeur';
  if (COMPTAGE.test(cle)) return 'compact';
  if (champ.type === 'entier' && !ARGENT_COMPTEUR_ANNEE.test(cle)) return 'compact';
  if (['date', 'montant', 'calcule', 'statut'].includes(champ.type)) return 'modere';
  if (PREFIXE_CODE.test(cle) || champ.type === 'reference') return 'modere';
  if (champ.type === 'select') {
    const longue = (champ.options ?? []).some((o) => o.length > 24);
    return longue || LIEU_CATEGORIE_POSTE.test(cle) ? 'genereux' : 'modere';
  }
  if (PERSONNE_DESIGNATION.test(cle)) return 'etendu';
  if (LIEU.test(cle)) return 'genereux';
  if (VILLE_TELEPHONE_CODE.test(cle)) return 'modere';
  if (champ.court) return 'modere';
  return 'genereux';
}

function poidsDe(champ: DefinitionChamp): number {
  return POIDS[profilLargeur(champ)];
}

/** Fields in order, grouped into rows by weight, then lone short fields balanced with the row above. */
export function lignesPonderees(champs: readonly DefinitionChamp[]): DefinitionChamp[][] {
  const lignes: DefinitionChamp[][] = [];
  let courante: DefinitionChamp[] = [];
  const somme = (l: DefinitionChamp[]) => l.reduce((s, c) => s + poidsDe(c), 0);
  for (const champ of champs) {
    const p = poidsDe(champ);
    if (p === 100) {
      if (courante.length) lignes.push(courante);
      lignes.push([champ]);
      courante = [];
      continue;
    }
    if (courante.length && (somme(courante) + p > 100 || courante.length >= 4)) {
      lignes.push(courante);
      courante = [];
    }
    courante.push(champ);
  }
  if (courante.length) lignes.push(courante);

  let i = 1;
  while (i < lignes.length) {
    const ligne = lignes[i];
    const precedente = lignes[i - 1];
    const p = ligne.length === 1 ? poidsDe(ligne[0]) : Infinity;
    if (p <= 30 && poidsDe(precedente[0]) !== 100) {
      if (precedente.length < 4 && somme(precedente) + p <= 115) {
        precedente.push(ligne[0]);
        lignes.splice(i, 1);
        continue; // the row now at this position is examined again
      }
      if (precedente.length >= 2) ligne.unshift(precedente.pop()!);
    }
    i++;
  }
  return lignes;
}

/** Whole percentages summing to 100, each at least 10, shared by weight. */
export function pourcentages(poids: readonly number[]): number[] {
  if (poids.length === 1) return [100];
  const total = poids.reduce((s, p) => s + p, 0);
  if (total === 100) return [...poids];
  const exacts = poids.map((p) => (p * 100) / total);
  const parts = exacts.map((e) => Math.max(10, Math.floor(e)));
  let ecart = 100 - parts.reduce((s, p) => s + p, 0);
  const indices = poids.map((_, i) => i);
  if (ecart > 0) {
    const fraction = (i: number) => exacts[i] - Math.floor(exacts[i]);
    const ordre = [...indices].sort((a, b) => fraction(b) - fraction(a) || poids[b] - poids[a] || a - b);
    for (let k = 0; ecart > 0; k = (k + 1) % ordre.length, ecart--) parts[ordre[k]]++;
  }
  for (let passe = 0; passe < 4 && ecart < 0; passe++) {
    const ordre = [...indices].sort((a, b) => parts[b] - parts[a] || a - b);
    for (const i of ordre) {
      if (ecart === 0) break;
      if (parts[i] > 10) { parts[i]--; ecart++; }
    }
  }
  return parts;
}

const LARGEURS_CARACTERES: [RegExp, number][] = [
  [/[MW@#%]/, 0.92],
  [/\p{Lu}/u, 0.68],
  [/[mw]/, 0.78],
  [/[il1!.,;:'’|()[\]{} ]/, 0.32],
  [/[frtj\-/]/, 0.42],
];

/** Estimated width of a label, in em, for the phone half-row rule. */
export function largeurLibelleEm(libelle: string): number {
  let total = 0;
  for (const c of libelle) total += LARGEURS_CARACTERES.find(([re]) => re.test(c))?.[1] ?? 0.56;
  return total;
}

export function demiLignePossible(champ: DefinitionChamp, devise: string): boolean {
  if (champ.type === 'reference') return false;
  const typeCourt =
    ['date', 'montant', 'entier', 'calcule', 'statut'].includes(champ.type) ||
    (champ.type === 'select' && (champ.options ?? []).every((o) => o.length <= 20)) ||
    (champ.type === 'texte' && champ.court);
  return typeCourt && largeurLibelleEm(libelleFormulaire(champ, devise)) <= 8.6;
}

export function dispositionFormulaire(
  champs: readonly DefinitionChamp[], mode: ModeDisposition, devise: string,
): LigneDisposition[] {
  if (mode === 'moyen') return champs.map((champ) => [{ champ, largeur: 100 }]);
  if (mode === 'telephone') {
    const lignes: LigneDisposition[] = [];
    for (let i = 0; i < champs.length; i++) {
      const suivant = champs[i + 1];
      if (suivant && demiLignePossible(champs[i], devise) && demiLignePossible(suivant, devise)) {
        lignes.push([{ champ: champs[i], largeur: 50 }, { champ: suivant, largeur: 50 }]);
        i++;
      } else {
        lignes.push([{ champ: champs[i], largeur: 100 }]);
      }
    }
    return lignes;
  }
  return lignesPonderees(champs).map((ligne) => {
    const parts = pourcentages(ligne.map(poidsDe));
    return ligne.map((champ, i) => ({ champ, largeur: parts[i] }));
  });
}

/** The layout mode for a window width and the shell's phone flag. */
export function modeDisposition(largeurFenetre: number, telephone: boolean): ModeDisposition {
  if (telephone || largeurFenetre < 640) return 'telephone';
  return largeurFenetre < 768 ? 'moyen' : 'bureau';
}
