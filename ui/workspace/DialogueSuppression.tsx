// Asked before any deletion: the deleted records are gone for good (the journal keeps the trace).
export interface ProprietesDialogueSuppression {
  libelle: string;
  enCours: boolean;
  onAnnuler(): void;
  onConfirmer(): void;
}

export function DialogueSuppression(props: ProprietesDialogueSuppression) {
  return (
    <div class="tavrim-voile" onKeyDown={(e) => { if (e.key === 'Escape') { e.stopPropagation(); props.onAnnuler(); } }}>
      <div class="tavrim-dialogue" role="alertdialog" aria-modal="true" aria-labelledby="tavrim-suppr-titre" aria-describedby="tavrim-suppr-texte">
        <h2 id="tavrim-suppr-titre">Confirmer la suppression</h2>
        <p id="tavrim-suppr-texte">
          Voulez-vous supprimer définitivement <strong>{props.libelle}</strong> ? Cette opération est enregistrée dans le
          journal d'audit SHA-256.
        </p>
        <div class="tavrim-dialogue-actions">
          <button type="button" class="tavrim-bouton" autoFocus disabled={props.enCours} onClick={props.onAnnuler}>Annuler</button>
          <button type="button" class="tavrim-bouton tavrim-bouton-danger" disabled={props.enCours} onClick={props.onConfirmer}>Confirmer la suppression</button>
        </div>
      </div>
    </div>
  );
}
