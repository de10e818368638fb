// A row's actions on a phone, as a sheet from the bottom; a tap outside or Escape closes it.
import type { Enregistrement } from '../core/catalogue';
import type { Permissions } from '../security/permissions';
import { Dialogue } from '../lib/Dialogue';
import { cleAffichage } from './formulaire/presentation';

export interface ProprietesFeuilleActions {
  enr: Enregistrement;
  permissions: Permissions;
  onFermer(): void;
  onOuvrir(): void;
  onModifier(): void;
  onSupprimer(): void;
  onApercu(): void;
  onImprimer(): void;
}

export function FeuilleActions(props: ProprietesFeuilleActions) {
  const { enr, permissions } = props;
  const cle = cleAffichage(enr);
  return (
    <Dialogue
      titre={cle}
      classe="tavrim-feuille"
      fermerSurVoile
      onFermer={props.onFermer}
      avantTitre={<button type="button" class="tavrim-bouton tavrim-bouton-petit" onClick={props.onFermer}>Retour</button>}
      apresTitre={<button type="button" class="tavrim-bouton tavrim-bouton-petit" onClick={props.onFermer}>Fermer</button>}
    >
      <div class="tavrim-feuille-entrees">
        <button type="button" class="tavrim-bouton tavrim-bouton-bloc" data-focus-initial onClick={props.onOuvrir}>Ouvrir la fiche détaillée</button>
        {permissions.peutEcrire && (
          <button type="button" class="tavrim-bouton tavrim-bouton-bloc" onClick={props.onModifier}>Modifier l'enregistrement</button>
        )}
        <button type="button" class="tavrim-bouton tavrim-bouton-bloc" onClick={props.onApercu}>Consulter / PDF A4 interne</button>
        <button type="button" class="tavrim-bouton tavrim-bouton-bloc" onClick={props.onImprimer}>Imprimer A4</button>
        {permissions.peutSupprimer && (
          <button type="button" class="tavrim-bouton tavrim-bouton-bloc tavrim-bouton-danger" onClick={props.onSupprimer}>Supprimer</button>
        )}
      </div>
    </Dialogue>
  );
}
