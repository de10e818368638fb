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
  court?: boolean;
}) {
  const { champ, enr, cle, devise, premiere, court } = props;
  const valeur = enr[cle];
  return (
    <>
      {premiere && estExemple(enr) && <BadgeExemple court={court} />}
      {champ?.type === 'statut' ? <BadgeStatut statut={enTexte(valeur)} /> : texteValeur(champ, valeur, devise)}
    </>
  );
}
