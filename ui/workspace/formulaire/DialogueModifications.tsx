// Asked when the user leaves a form with unsaved changes. Also used by the module screen.
export interface ProprietesDialogueModifications {
  onContinuer(): void;
  onAbandonner(): void;
  onEnregistrer(): void;
  /** True while a save is running: the buttons wait. */
  enCours?: boolean;
}

export function DialogueModifications(props: ProprietesDialogueModifications) {
  return (
    <div class="tavrim-voile" onKeyDown={(e) => { if (e.key === 'Escape') { e.stopPropagation(); props.onContinuer(); } }}>
      <div class="tavrim-dialogue" role="alertdialog" aria-modal="true" aria-labelledby="tavrim-modifs-titre" aria-describedby="tavrim-modifs-texte">
        <h2 id="tavrim-modifs-titre">Modifications non enregistrées</h2>
        <p id="tavrim-modifs-texte">
          Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos
          modifications ?
        </p>
        <div class="tavrim-dialogue-actions">
          <button type="button" class="tavrim-bouton" autoFocus disabled={props.enCours} onClick={props.onContinuer}>Continuer la saisie</button>
          <button type="button" class="tavrim-bouton tavrim-bouton-danger" disabled={props.enCours} onClick={props.onAbandonner}>Abandonner</button>
          <button type="button" class="tavrim-bouton tavrim-bouton-primaire" disabled={props.enCours} onClick={props.onEnregistrer}>Enregistrer</button>
        </div>
      </div>
    </div>
  );
}
