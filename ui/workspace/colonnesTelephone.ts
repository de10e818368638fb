// The phone table: at most three columns chosen from the module's six, with short labels, an
// alignment per kind of value, and a totals row when money is shown.
import { num, type DefinitionChamp, type DefinitionModule, type Enregistrement } from '../core/catalogue';
import { estMontantTelephone, trouverChamp } from './champs';
import { montantTelephone } from './texteTelephone';

export type Alignement = 'gauche' | 'centre' | 'droite';

export interface ColonneTelephone {
  champ: DefinitionChamp;
  libelleCourt: string;
  alignement: Alignement;
  estMontant: boolean;
  /** First column only: what the record is (a product, a dish, a task, a person), under its code. */
  titre?: DefinitionChamp;
}

/**
 * The record's heading: its first free text that is not a short field (a product's designation, a
 * menu's dish, a task, a person's full name, a bill's label). A code alone never tells two oils apart.
 */
export function champTitre(module: DefinitionModule): DefinitionChamp | undefined {
  const premiere = module.colonnes[0];
  return module.champs.find((c) => c.type === 'texte' && !c.court && c.cle !== premiere);
}

/** Keys of the phone columns, in display order. */
export function clesColonnesTelephone(module: DefinitionModule): string[] {
  const champs = module.colonnes
    .map((cle) => trouverChamp(module, cle))
    .filter((c): c is DefinitionChamp => c !== undefined);
  if (champs.length === 0) return [];
  const premier = champs[0];
  const statut = champs.find((c) => c.type === 'statut' && c !== premier);
  const places = statut ? 2 : 3;
  const montant = champs.slice(1).find((c) => c !== statut && estMontantTelephone(c));
  const prises: DefinitionChamp[] = [premier];
  for (const c of champs.slice(1)) {
    if (prises.length >= places) break;
    if (c === statut || c === montant) continue;
    prises.push(c);
  }
  if (montant) {
    if (prises.length < places) prises.push(montant);
    else prises[prises.length - 1] = montant;
  }
  if (statut) prises.push(statut);
  return prises.map((c) => c.cle);
}

function sansAccentE(texte: string): string {
  return texte.toLowerCase().replace(/[éèêë]/g, 'e');
}

export function libelleCourt(libelle: string): string {
  const propre = libelle.replace(/\([^)]*\)|\[[^\]]*\]/g, '').replace(/\s+/g, ' ').trim();
  const comparable = sansAccentE(propre);
  const prefixes: [string, string][] = [
    ['statut', 'Statut'], ['date', 'Date'], ['montant', 'Montant'], ['prix', 'Prix'], ['solde', 'Solde'],
    ['categorie', 'Cat.'],
  ];
  for (const [debut, court] of prefixes) if (comparable.startsWith(debut)) return court;
  if (/^numero(\s|$|\W)/.test(comparable) || comparable.includes('n°')) return 'Réf.';
  if (propre.length <= 13) return propre;
  const premierMot = propre.split(' ')[0];
  if (premierMot.length >= 4 && premierMot.length <= 13) return premierMot;
  return propre.slice(0, 12);
}

export function alignementChamp(champ: DefinitionChamp): Alignement {
  if (champ.type === 'montant' || champ.type === 'entier' || champ.type === 'calcule') return 'droite';
  if (champ.type === 'statut' || champ.type === 'date') return 'centre';
  return 'gauche';
}

/**
 * The phone columns; the first one carries the heading under its code, and a column that showed the
 * heading on its own gives its room to the dates, amounts and statuses, which are never cut.
 */
export function colonnesTelephone(module: DefinitionModule): ColonneTelephone[] {
  const titre = champTitre(module);
  const colonnes: ColonneTelephone[] = clesColonnesTelephone(module).map((cle) => {
    const champ = trouverChamp(module, cle) as DefinitionChamp;
    return {
      champ,
      libelleCourt: libelleCourt(champ.libelle),
      alignement: alignementChamp(champ),
      estMontant: estMontantTelephone(champ),
    };
  });
  if (!titre || colonnes.length === 0) return colonnes;
  colonnes[0] = { ...colonnes[0], titre };
  return colonnes.filter((c, i) => i === 0 || c.champ.cle !== titre.cle);
}

/** Nearest hundredth: sums of decimal amounts must not show binary noise. */
export function arrondiCentieme(n: number): number {
  return Math.round(n * 100) / 100;
}

/** The footer cells, one per column, or null when no money column is shown. */
export function ligneTotaux(
  colonnes: readonly ColonneTelephone[],
  affichees: readonly Enregistrement[],
  devise: string,
): string[] | null {
  if (!colonnes.some((c) => c.estMontant)) return null;
  return colonnes.map((c, i) => {
    if (c.estMontant) {
      let somme = 0;
      for (const enr of affichees) somme += num(enr[c.champ.cle]);
      return montantTelephone(arrondiCentieme(somme), devise);
    }
    return i === 0 ? `Total (${affichees.length})` : '';
  });
}
