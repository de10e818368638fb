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
  tiroirOutils: boolean;
  csvEnCours: boolean;
  onTiroirOutils(ouvert: boolean): void;
  onExporterCsv(): void;
  onImporterCsv(fichier: File): void;
  /** A PDF is being produced. */
  documentEnCours: boolean;
  onExporterSelection(): void;
  onFicheVierge(): void;
}

export function VueListe(props: ProprietesVueListe) {
  const { module, permissions, affichees, selection } = props;
  const statut = champStatut(module);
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
        <button
          type="button"
          class="tavrim-bouton"
          title="Fiche de saisie papier à remplir hors de l'ordinateur (PDF A4)"
          disabled={props.documentEnCours}
          onClick={props.onFicheVierge}
        >
          Fiche vierge
        </button>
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
      />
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
      ) : props.telephone ? (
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
        />
      )}
    </>
  );
}
