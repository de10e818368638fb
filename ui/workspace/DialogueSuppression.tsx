// Asked before any deletion: the deleted records are gone for good (the journal keeps the trace).
import { Dialogue } from '../lib/Dialogue';

export interface ProprietesDialogueSuppression {
  libelle: string;
  enCours: boolean;
  onAnnuler(): void;
  onConfirmer(): void;
}

export function DialogueSuppression(props: ProprietesDialogueSuppression) {
  // Escape cancels, as the back request does; not while the deletion runs.
  const annuler = () => { if (!props.enCours) props.onAnnuler(); };
  return (
    <Dialogue
      alerte
      titre="Confirmer la suppression"
      onFermer={annuler}
      texte={<>
        Voulez-vous supprimer définitivement <strong>{props.libelle}</strong> ? Cette opération est enregistrée dans le
        journal d'audit SHA-256.
      </>}
      actions={<>
        <button type="button" class="tavrim-bouton" data-focus-initial disabled={props.enCours} onClick={annuler}>Annuler</button>
        <button type="button" class="tavrim-bouton tavrim-bouton-danger" disabled={props.enCours} onClick={props.onConfirmer}>Confirmer la suppression</button>
      </>}
    />
  );
}
