// The title dialog: a certificate or the diploma drawn on screen, and its PDF download.
import { useState } from 'preact/hooks';
import { Dialogue } from '../lib/Dialogue';
import { IDENTITE_EDITEUR } from '../lib/identite';
import { MEDIAS } from '../lib/medias';
import { enteteDialogue, intitule, texteEcran, type DemandeTitre } from './titre';

export interface ProprietesDialogueTitre {
  demande: DemandeTitre;
  onFermer(): void;
  onTelecharger(): Promise<void>;
  /** The file saver's last answer, repeated here since the screen's message card sits behind the dialog. */
  message?: string;
}

export function DialogueTitre({ demande: d, onFermer, onTelecharger, message }: ProprietesDialogueTitre) {
  const [occupe, setOccupe] = useState(false);
  const ED = IDENTITE_EDITEUR;
  return (
    <Dialogue
      titre={enteteDialogue(d)}
      nomAccessible={`Titre officiel ${ED.marque}`}
      onFermer={onFermer}
      classe="tavrim-dialogue-large tavrim-dialogue-titre"
      apresTitre={
        <button type="button" class="tavrim-bouton" onClick={onFermer}>
          Fermer
        </button>
      }
      actions={
        <button
          type="button"
          class="tavrim-bouton tavrim-bouton-primaire"
          disabled={occupe}
          onClick={async () => {
            setOccupe(true);
            try {
              await onTelecharger();
            } finally {
              setOccupe(false);
            }
          }}
        >
          Télécharger en PDF officiel
        </button>
      }
    >
      <div class="tavrim-titre-officiel">
        <div class="tavrim-titre-bande" aria-hidden="true" />
        <div class="tavrim-titre-entete">
          <div>
            <div class="tavrim-titre-marque">{ED.marque}</div>
            <div class="tavrim-titre-slogan">{ED.slogan}</div>
            <div class="tavrim-titre-support">{ED.numeroSupport}</div>
          </div>
          <img src={MEDIAS.logoEditeur.url} alt={MEDIAS.logoEditeur.alt} height={52} />
          <div class="tavrim-titre-references">
            <div>
              <strong>Réf.&nbsp;:</strong> {d.reference}
            </div>
            <div>Réussite&nbsp;: {d.dateReussite}</div>
            <div>Délivré le&nbsp;: {d.dateDelivrance}</div>
          </div>
        </div>
        <h3 class="tavrim-titre-intitule">{intitule(d)}</h3>
        <p class="tavrim-titre-apprenant">{d.apprenant}</p>
        <p class="tavrim-titre-texte">{texteEcran(d)}</p>
        <div class="tavrim-titre-signature">
          <div class="tavrim-titre-fait">
            Fait à {ED.lieu}, le {d.dateDelivrance}
          </div>
          <div class="tavrim-titre-pour">POUR {ED.marque}</div>
          <div class="tavrim-titre-fonction">{ED.titreSignataire}</div>
          <div class="tavrim-titre-images">
            <img class="tavrim-titre-signature-image" src={MEDIAS.signatureEditeur.url} alt={MEDIAS.signatureEditeur.alt} />
            <img class="tavrim-titre-cachet" src={MEDIAS.cachetEditeur.url} alt={MEDIAS.cachetEditeur.alt} />
          </div>
          <div class="tavrim-titre-trait" aria-hidden="true" />
          <div class="tavrim-titre-manager">{ED.nomManager}</div>
        </div>
      </div>
      {message && (
        <p class="tavrim-titre-etat" role="status">
          {message}
        </p>
      )}
    </Dialogue>
  );
}
