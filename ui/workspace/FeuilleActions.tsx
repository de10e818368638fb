// A row's actions on a phone, as a sheet from the bottom; a tap outside closes it.
import type { Enregistrement } from '../core/catalogue';
import type { Permissions } from '../security/permissions';
import { cleAffichage } from './formulaire/presentation';

export interface ProprietesFeuilleActions {
  enr: Enregistrement;
  permissions: Permissions;
  onFermer(): void;
  onOuvrir(): void;
  onModifier(): void;
  onSupprimer(): void;
}

export function FeuilleActions(props: ProprietesFeuilleActions) {
  const { enr, permissions } = props;
  return (
    <div class="tavrim-voile" onClick={(e) => { if (e.target === e.currentTarget) props.onFermer(); }}>
      <div class="tavrim-feuille" role="dialog" aria-modal="true" aria-label={cleAffichage(enr)}>
        <div class="tavrim-feuille-barre">
          <button type="button" class="tavrim-bouton tavrim-bouton-petit" onClick={props.onFermer}>Retour</button>
          <strong>{cleAffichage(enr)}</strong>
          <button type="button" class="tavrim-bouton tavrim-bouton-petit" onClick={props.onFermer}>Fermer</button>
        </div>
        <div class="tavrim-feuille-entrees">
          <button type="button" class="tavrim-bouton tavrim-bouton-bloc" onClick={props.onOuvrir}>Ouvrir la fiche détaillée</button>
          {permissions.peutEcrire && (
            <button type="button" class="tavrim-bouton tavrim-bouton-bloc" onClick={props.onModifier}>Modifier l'enregistrement</button>
          )}
          {permissions.peutSupprimer && (
            <button type="button" class="tavrim-bouton tavrim-bouton-bloc tavrim-bouton-danger" onClick={props.onSupprimer}>Supprimer</button>
          )}
        </div>
      </div>
    </div>
  );
}
