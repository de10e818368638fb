// The A4 "Fiche de secours": the owner's recovery code on paper, with the household's header band and
// the usual footer, and how to use it when the PIN is forgotten.
import type { ProfilStructure } from '../lib/montant';
import { dateDuJour } from './requete';
import type { RequeteDocument } from './types';

export const TITRE_FICHE_SECOURS = 'Fiche de secours';

export function requeteFicheSecours(
  code: string,
  identifiant: string,
  structure: ProfilStructure,
  maintenant: Date = new Date(),
): RequeteDocument {
  return {
    titre: TITRE_FICHE_SECOURS,
    dateDocument: dateDuJour(maintenant),
    structure,
    entetes: ['Rubrique', 'Information'],
    lignes: [
      ['Compte Propriétaire', identifiant],
      ['Code de secours', code],
      ['Quand l’utiliser', 'Si vous avez oublié votre code PIN\u00a0: sur l’écran de verrouillage, choisissez «\u00a0Code PIN oublié\u00a0?\u00a0», saisissez ce code puis un nouveau code PIN.'],
      ['Après usage', 'Ce code ne sert qu’une fois. Un nouveau code et une nouvelle fiche vous sont alors remis.'],
      ['À conserver', 'Gardez cette fiche à l’abri, hors de la maison si possible. Quiconque la détient peut remplacer votre code PIN.'],
    ],
    alignements: ['left', 'left'],
    largeursColonnes: ['30%', '70%'],
    signable: false,
    orientation: 'portrait',
  };
}

export const nomFichierFicheSecours = (instantMs: number = Date.now()): string => `fiche-de-secours-${instantMs}.pdf`;
