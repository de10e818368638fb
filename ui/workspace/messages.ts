// What the module screen says to the user.
import { MESSAGES_REFUS } from '../security/permissions';

export const MESSAGES_MODULE = {
  chargement: 'Chargement des données locales...',
  aucunResultat: 'Aucun résultat ne correspond à votre recherche ou à vos filtres.',
  refusCreation: MESSAGES_REFUS.creation,
  refusModification: MESSAGES_REFUS.modification,
  refusSuppression: MESSAGES_REFUS.suppression,
  suppressionNonAppliquee: 'Suppression non appliquée.',
  enregistrementNonApplique: 'Enregistrement non appliqué.',
} as const;

export function aucunElement(nomModule: string): string {
  return `Aucun élément enregistré dans ${nomModule}.`;
}

export function elementsSupprimes(n: number): string {
  return `${n} élément(s) supprimé(s) définitivement.`;
}

export function libelleSelection(n: number): string {
  return `${n} élément(s) sélectionné(s)`;
}
