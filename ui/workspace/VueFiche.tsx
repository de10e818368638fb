// One record in full: every field with its label, amounts formatted, long values across the card.
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import type { Permissions } from '../security/permissions';
import { BadgeStatut } from './BadgeStatut';
import { champStatut, enTexte, texteValeur, trouverChamp } from './champs';
import { libelleChamp } from './formulaire/presentation';
import { SelecteurOrientation } from '../documents/SelecteurOrientation';
import type { Orientation } from '../documents/types';

export interface ProprietesVueFiche {
  module: DefinitionModule;
  enr: Enregistrement;
  devise: string;
  permissions: Permissions;
  onSupprimer(): void;
  onModifier(): void;
  onWhatsApp(): void;
  orientation: Orientation;
  onOrientation(o: Orientation): void;
  onApercu(): void;
  onImprimer(): void;
  /** A PDF is being produced. */
  documentEnCours: boolean;
  /** Saves the record sheet as a PDF file (desktop layout). */
  onExporterPdf?(): void;
  /** Opens the record sheet in the A4 viewer (phone layout). */
  onPdfInterne?(): void;
}

const LONGUEUR_DEMI_LARGEUR = 26;

/** The heading value: the first list column, or the start of the id when it is empty. */
export function titreFiche(module: DefinitionModule, enr: Enregistrement, devise: string): string {
  const premiere = module.colonnes[0];
  const texte = texteValeur(trouverChamp(module, premiere), enr[premiere], devise).trim();
  return texte || enTexte(enr.id).slice(0, 8);
}

export function VueFiche(props: ProprietesVueFiche) {
  const { module, enr, devise, permissions } = props;
  const statut = champStatut(module);
  const texteStatut = statut ? enTexte(enr[statut.cle]) : '';
  return (
    <section class="tavrim-carte tavrim-fiche" aria-label={`Fiche ${module.objetCentral}`}>
      <header class="tavrim-fiche-tete">
        <div>
          <h2 class="tavrim-carte-titre">{`Fiche ${module.objetCentral} — ${titreFiche(module, enr, devise)}`}</h2>
          <div class="tavrim-attenue">{`Version ${enTexte(enr.version_enregistrement)}`}</div>
        </div>
        {texteStatut && <BadgeStatut statut={texteStatut} enr={enr} />}
      </header>
      <dl class="tavrim-fiche-grille">
        {module.champs.map((champ) => {
          const texte = texteValeur(champ, enr[champ.cle], devise);
          const affiche = texte.trim() === '' ? '—' : texte;
          const large = champ.type === 'textarea' || affiche.length > LONGUEUR_DEMI_LARGEUR;
          return (
            <div key={champ.cle} class={large ? 'tavrim-fiche-cellule tavrim-fiche-large' : 'tavrim-fiche-cellule'}>
              <dt>{libelleChamp(champ, devise)}</dt>
              <dd>{affiche}</dd>
            </div>
          );
        })}
      </dl>
      <div class="tavrim-fiche-actions">
        {permissions.peutEcrire && (
          <button type="button" class="tavrim-bouton tavrim-bouton-primaire" onClick={props.onModifier}>Modifier</button>
        )}
        {props.onExporterPdf && (
          <button type="button" class="tavrim-bouton" disabled={props.documentEnCours} onClick={props.onExporterPdf}>
            Exporter PDF
          </button>
        )}
        {props.onPdfInterne && (
          <button type="button" class="tavrim-bouton" onClick={props.onPdfInterne}>PDF interne</button>
        )}
        <button type="button" class="tavrim-bouton" onClick={props.onWhatsApp}>WhatsApp</button>
        <SelecteurOrientation valeur={props.orientation} onChange={props.onOrientation} />
        <button type="button" class="tavrim-bouton" onClick={props.onApercu}>Aperçu</button>
        <button type="button" class="tavrim-bouton" onClick={props.onImprimer}>Imprimer</button>
        {/* Last: the keyboard reaches what reads and shares the record before what destroys it. */}
        {permissions.peutSupprimer && (
          <button type="button" class="tavrim-bouton tavrim-bouton-danger" onClick={props.onSupprimer}>Supprimer</button>
        )}
      </div>
    </section>
  );
}
