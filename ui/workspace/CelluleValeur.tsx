import type { DefinitionChamp, Enregistrement } from '../core/catalogue';
import { BadgeExemple, BadgeStatut } from './BadgeStatut';
import { enTexte, texteValeur } from './champs';
import { estExemple } from './indicateurs';

/** The content of one list cell: a badge for the status, the text otherwise. */
export function ContenuCellule(props: {
  champ: DefinitionChamp | undefined;
  enr: Enregistrement;
  cle: string;
  devise: string;
  premiere: boolean;
  /** Short sample mark ("EX"). */
  court?: boolean;
  /** A cut code keeps its end in view (phones). */
  finVisible?: boolean;
}) {
  const { champ, enr, cle, devise, premiere, court, finVisible } = props;
  const valeur = enr[cle];
  const texte = texteValeur(champ, valeur, devise);
  return (
    <>
      {premiere && estExemple(enr) && <BadgeExemple court={court} />}
      {champ?.type === 'statut' ? (
        <BadgeStatut statut={enTexte(valeur)} enr={enr} />
      ) : premiere && finVisible ? (
        // On a phone a cut code keeps its distinctive end ("…K-014"), not the prefix every row shares.
        <span class="tavrim-fin-visible"><bdi>{texte}</bdi></span>
      ) : (
        texte
      )}
    </>
  );
}

/** A cell's full text for its tooltip (a cut text can still be read); statuses show whole in their badge. */
export function titreCellule(champ: DefinitionChamp | undefined, valeur: unknown, devise: string): string | undefined {
  if (champ?.type === 'statut') return undefined;
  return texteValeur(champ, valeur, devise) || undefined;
}
