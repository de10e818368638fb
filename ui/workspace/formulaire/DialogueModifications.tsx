// Asked when the user leaves a form with unsaved changes. Also used by the module screen.
import { Dialogue } from '../../lib/Dialogue';

export interface ProprietesDialogueModifications {
  onContinuer(): void;
  onAbandonner(): void;
  onEnregistrer(): void;
  /** True while a save is running: the buttons wait. */
  enCours?: boolean;
}

export function DialogueModifications(props: ProprietesDialogueModifications) {
  return (
    <Dialogue
      alerte
      titre="Modifications non enregistrées"
      onFermer={props.onContinuer}
      texte="Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?"
      actions={<>
        <button type="button" class="tavrim-bouton" data-focus-initial disabled={props.enCours} onClick={props.onContinuer}>Continuer la saisie</button>
        <button type="button" class="tavrim-bouton tavrim-bouton-danger" disabled={props.enCours} onClick={props.onAbandonner}>Abandonner</button>
        <button type="button" class="tavrim-bouton tavrim-bouton-primaire" disabled={props.enCours} onClick={props.onEnregistrer}>Enregistrer</button>
      </>}
    />
  );
}
