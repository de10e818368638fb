// The list view: key figures, search and status filter, the table, and the empty states.
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import { Icone } from '../lib/icones';
import type { Permissions } from '../security/permissions';
import { champStatut } from './champs';
import type { ColonneTelephone } from './colonnesTelephone';
import type { CarteIndicateur } from './indicateurs';
import { TOUS } from './liste';
import { aucunElement, MESSAGES_MODULE } from './messages';
import type { SelectionListe } from './selection';
import { TableBureau } from './TableBureau';
import { OutilsListe } from './OutilsListe';
import { TableTelephone } from './TableTelephone';
import type { Tri } from './tri';
import { BarreAlignement, type CibleAlignement, type Portee } from './BarreAlignement';
import { SelecteurOrientation } from '../documents/SelecteurOrientation';
import { nombrePersonnalisations } from '../documents/preferences';
import type { DocumentsModule } from './documents';
import { useState } from 'preact/hooks';
import { regleSolde } from './solde';

export interface ProprietesVueListe {
  module: DefinitionModule;
  permissions: Permissions;
  devise: string;
  telephone: boolean;
  chargement: boolean;
  total: number;
  /** Every loaded record, for the column widths. */
  enregistrements: Enregistrement[];
  affichees: Enregistrement[];
  cartes: CarteIndicateur[];
  colonnesTelephone: ColonneTelephone[];
  recherche: string;
  filtreStatut: string;
  tri: Tri;
  selection: SelectionListe;
  onRecherche(texte: string): void;
  onFiltre(statut: string): void;
  onEffacerFiltres(): void;
  onTrier(colonne: string): void;
  onNouveau(): void;
  onOuvrir(enr: Enregistrement): void;
  onModifier(enr: Enregistrement): void;
  onActions(enr: Enregistrement): void;
  onSupprimerSelection(): void;
  documents: DocumentsModule;
  /** A PDF is being produced. */
  documentEnCours: boolean;
  onExporterSelection(): void;
  onFicheVierge(): void;
  /** "Aperçu": the displayed list as a document in the A4 viewer. */
  onApercu(): void;
  tiroirOutils: boolean;
  csvEnCours: boolean;
  onTiroirOutils(ouvert: boolean): void;
  onExporterCsv(): void;
  onImporterCsv(fichier: File): void;
}

export function VueListe(props: ProprietesVueListe) {
  const { module, permissions, affichees, selection, documents } = props;
  const statut = champStatut(module);
  const [modeAlignement, setModeAlignement] = useState(false);
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [portee, setPortee] = useState<Portee>('cellule');
  const compte = nombrePersonnalisations(documents.disposition);
  // Opening a tool closes the phone drawer.
  const outil = (action: () => void) => () => {
    props.onTiroirOutils(false);
    action();
  };
  const basculerAlignement = () => {
    if (!modeAlignement && !cible && affichees.length > 0) {
      setCible({ ligne: String(affichees[0].id), cle: module.colonnes[0] });
      setPortee('cellule');
    }
    setModeAlignement(!modeAlignement);
  };
  const cibler = (c: CibleAlignement) => {
    setCible(c);
    setPortee(c.ligne === '__header__' ? 'colonne' : 'cellule');
    setModeAlignement(true);
  };
  const outils = (
    <>
      <SelecteurOrientation valeur={documents.orientationListe} onChange={documents.changerOrientationListe} />
      <button
        type="button"
        class={`tavrim-bouton${modeAlignement ? ' tavrim-bouton-primaire' : ''}`}
        aria-pressed={modeAlignement}
        title="Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau"
        onClick={outil(basculerAlignement)}
      >
        {compte > 0 ? `Alignement (${compte})` : 'Alignement'}
      </button>
      <button type="button" class="tavrim-bouton" disabled={affichees.length === 0} onClick={outil(props.onApercu)}>
        Aperçu
      </button>
      <button
        type="button"
        class="tavrim-bouton"
        title="Fiche de saisie papier à remplir hors de l'ordinateur (PDF A4)"
        disabled={props.documentEnCours}
        onClick={outil(props.onFicheVierge)}
      >
        Fiche vierge
      </button>
    </>
  );
  return (
    <>
      {props.cartes.length > 0 && (
        <div class="tavrim-indicateurs">
          {props.cartes.map((c) => (
            <div key={c.libelle} class="tavrim-carte tavrim-indicateur">
              <div class="tavrim-indicateur-libelle">{c.libelle}</div>
              <div class="tavrim-indicateur-valeur">{c.texte}</div>
            </div>
          ))}
        </div>
      )}
      <div class="tavrim-barre-liste">
        <div class="tavrim-recherche">
          <Icone nom="recherche" taille={18} />
          <input
            type="search"
            class="tavrim-saisie"
            placeholder="Rechercher…"
            aria-label={`Rechercher dans ${module.nom}`}
            value={props.recherche}
            onInput={(e) => props.onRecherche((e.currentTarget as HTMLInputElement).value)}
          />
        </div>
        {statut && (
          <select
            class="tavrim-saisie tavrim-filtre-statut"
            aria-label={statut.libelle}
            value={props.filtreStatut}
            onChange={(e) => props.onFiltre((e.currentTarget as HTMLSelectElement).value)}
          >
            <option value={TOUS}>Tous</option>
            {(statut.options ?? []).map((o) => <option key={o} value={o}>{o}</option>)}
          </select>
        )}
        {permissions.peutEcrire && (
          <button
            type="button"
            class="tavrim-bouton tavrim-bouton-primaire tavrim-bouton-ajouter"
            aria-label={`Ajouter ${module.objetCentral}`}
            title={`Ajouter ${module.objetCentral}`}
            onClick={props.onNouveau}
          >
            +
          </button>
        )}
      </div>
      <OutilsListe
        peutEcrire={permissions.peutEcrire}
        nombreAffiche={affichees.length}
        telephone={props.telephone}
        tiroirOuvert={props.tiroirOutils}
        enCours={props.csvEnCours}
        onTiroir={props.onTiroirOutils}
        onExporter={props.onExporterCsv}
        onImporter={props.onImporterCsv}
      >
        {outils}
      </OutilsListe>
      {modeAlignement && (
        <BarreAlignement
          module={module}
          disposition={documents.disposition}
          cible={cible}
          portee={portee}
          lignes={affichees}
          onPortee={setPortee}
          onDisposition={documents.changerDisposition}
          onReinitialiser={documents.reinitialiserDisposition}
        />
      )}
      {selection.ids.size > 0 && (
        <div class="tavrim-barre-selection">
          <button type="button" class="tavrim-bouton" disabled={props.documentEnCours} onClick={props.onExporterSelection}>
            Exporter PDF sélection
          </button>
          {permissions.peutSupprimer && (
            <button type="button" class="tavrim-bouton tavrim-bouton-danger" onClick={props.onSupprimerSelection}>
              {`Supprimer (${selection.ids.size})`}
            </button>
          )}
        </div>
      )}
      {props.chargement ? (
        <div class="tavrim-carte tavrim-etat-liste">{MESSAGES_MODULE.chargement}</div>
      ) : props.total === 0 ? (
        <div class="tavrim-carte tavrim-etat-liste">
          <p>{aucunElement(module.nom)}</p>
          {permissions.peutEcrire && (
            <button type="button" class="tavrim-bouton tavrim-bouton-primaire" onClick={props.onNouveau}>Créer le premier élément</button>
          )}
        </div>
      ) : affichees.length === 0 ? (
        <div class="tavrim-carte tavrim-etat-liste">
          <p>{MESSAGES_MODULE.aucunResultat}</p>
          <button type="button" class="tavrim-bouton" onClick={props.onEffacerFiltres}>Effacer les filtres</button>
        </div>
      ) : props.telephone && !modeAlignement ? (
        <TableTelephone
          colonnes={props.colonnesTelephone}
          lignes={affichees}
          enregistrements={props.enregistrements}
          tri={props.tri}
          devise={props.devise}
          selection={selection}
          onTrier={props.onTrier}
          onOuvrir={props.onOuvrir}
          onActions={props.onActions}
          solde={regleSolde(module)}
        />
      ) : (
        <TableBureau
          module={module}
          lignes={affichees}
          enregistrements={props.enregistrements}
          tri={props.tri}
          devise={props.devise}
          peutEcrire={permissions.peutEcrire}
          selection={selection}
          onTrier={props.onTrier}
          onOuvrir={props.onOuvrir}
          onModifier={props.onModifier}
          disposition={documents.disposition}
          modeAlignement={modeAlignement}
          cible={cible}
          onCibler={cibler}
          defilant={props.telephone}
        />
      )}
    </>
  );
}
