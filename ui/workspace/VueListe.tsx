// The list view: key figures, search and status filter, the table, and the empty states.
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import { Icone } from '../lib/icones';
import type { Permissions } from '../security/permissions';
import { champStatut } from './champs';
import { filtreParIds, TOUS } from './liste';
import { aucunElement, MESSAGES_MODULE } from './messages';
import { TableBureau } from './TableBureau';
import { OutilsListe } from './OutilsListe';
import { TableTelephone } from './TableTelephone';
import type { EtatListeModule } from './useListeModule';
import { BarreAlignement, type CibleAlignement, type Portee } from './BarreAlignement';
import { SelecteurOrientation } from '../documents/SelecteurOrientation';
import { nombrePersonnalisations } from '../documents/preferences';
import type { DocumentsModule } from './documents';
import { useState } from 'preact/hooks';
import { regleSolde } from './solde';

/** What the list does with a record or with the ticked ones; the module screen decides how. */
export interface ActionsListe {
  onNouveau(): void;
  onOuvrir(enr: Enregistrement): void;
  onModifier(enr: Enregistrement): void;
  /** The phone's action sheet of a row. */
  onActions(enr: Enregistrement): void;
  onSupprimerSelection(): void;
  onExporterSelection(): void;
  onFicheVierge(): void;
  /** "Aperçu": the displayed list as a document in the A4 viewer. */
  onApercu(): void;
  onExporterCsv(): void;
  onImporterCsv(fichier: File): void;
  /** Provisions: the shopping list ("Liste de courses"). */
  onCourses?(): void;
}

/** The one object the list view is drawn from. */
export interface ListeModule {
  module: DefinitionModule;
  permissions: Permissions;
  devise: string;
  telephone: boolean;
  etat: EtatListeModule;
  documents: DocumentsModule;
  /** The phone's tools drawer. */
  tiroirOutils: boolean;
  onTiroirOutils(ouvert: boolean): void;
  csvEnCours: boolean;
  actions: ActionsListe;
}

export function VueListe({ liste }: { liste: ListeModule }) {
  const { module, permissions, etat, documents, actions } = liste;
  const { affichees, selection } = etat;
  const statut = champStatut(module);
  const [modeAlignement, setModeAlignement] = useState(false);
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [portee, setPortee] = useState<Portee>('cellule');
  const compte = nombrePersonnalisations(documents.disposition);
  // Opening a tool closes the phone drawer.
  const outil = (action: () => void) => () => {
    liste.onTiroirOutils(false);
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
      <button type="button" class="tavrim-bouton" disabled={affichees.length === 0} onClick={outil(actions.onApercu)}>
        Aperçu
      </button>
      {actions.onCourses && (
        <button type="button" class="tavrim-bouton" onClick={outil(actions.onCourses)}>
          Liste de courses
        </button>
      )}
      <button
        type="button"
        class="tavrim-bouton"
        title="Fiche de saisie papier à remplir hors de l'ordinateur (PDF A4)"
        disabled={documents.enCours}
        onClick={outil(actions.onFicheVierge)}
      >
        Fiche vierge
      </button>
    </>
  );
  return (
    <>
      {etat.cartes.length > 0 && (
        <div class="tavrim-indicateurs">
          {etat.cartes.map((c) =>
            c.comptes ? (
              <button
                type="button"
                key={c.libelle}
                class="tavrim-carte tavrim-indicateur tavrim-indicateur-ouvrable"
                title={`Afficher les ${c.texte} enregistrements comptés`}
                onClick={() => etat.onFiltreSpecial(filtreParIds(c.libelle, c.comptes!.map((e) => e.id)))}
              >
                <span class="tavrim-indicateur-libelle">{c.libelle}</span>
                <span class="tavrim-indicateur-valeur">{c.texte}</span>
              </button>
            ) : (
              <div key={c.libelle} class="tavrim-carte tavrim-indicateur">
                <div class="tavrim-indicateur-libelle">{c.libelle}</div>
                <div class="tavrim-indicateur-valeur">{c.texte}</div>
              </div>
            ),
          )}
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
            value={etat.recherche}
            onInput={(e) => etat.onRecherche((e.currentTarget as HTMLInputElement).value)}
          />
        </div>
        {statut && (
          <select
            class="tavrim-saisie tavrim-filtre-statut"
            aria-label={statut.libelle}
            value={etat.filtreStatut}
            onChange={(e) => etat.onFiltre((e.currentTarget as HTMLSelectElement).value)}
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
            onClick={actions.onNouveau}
          >
            +
          </button>
        )}
      </div>
      {etat.filtreSpecial && (
        <div class="tavrim-filtre-special" role="status">
          <span>
            Filtre&nbsp;: <strong>{etat.filtreSpecial.libelle}</strong> ({etat.filtreSpecial.ids.size})
          </span>
          <button type="button" class="tavrim-bouton tavrim-bouton-petit" onClick={() => etat.onFiltreSpecial(null)}>
            Retirer le filtre
          </button>
        </div>
      )}
      <OutilsListe
        peutEcrire={permissions.peutEcrire}
        nombreAffiche={affichees.length}
        telephone={liste.telephone}
        tiroirOuvert={liste.tiroirOutils}
        enCours={liste.csvEnCours}
        onTiroir={liste.onTiroirOutils}
        onExporter={actions.onExporterCsv}
        onImporter={actions.onImporterCsv}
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
          <button type="button" class="tavrim-bouton" disabled={documents.enCours} onClick={actions.onExporterSelection}>
            Exporter PDF sélection
          </button>
          {permissions.peutSupprimer && (
            <button type="button" class="tavrim-bouton tavrim-bouton-danger" onClick={actions.onSupprimerSelection}>
              {`Supprimer (${selection.ids.size})`}
            </button>
          )}
        </div>
      )}
      {etat.chargement ? (
        <div class="tavrim-carte tavrim-etat-liste">{MESSAGES_MODULE.chargement}</div>
      ) : etat.enregistrements.length === 0 ? (
        <div class="tavrim-carte tavrim-etat-liste">
          <p>{aucunElement(module.nom)}</p>
          {permissions.peutEcrire && (
            <button type="button" class="tavrim-bouton tavrim-bouton-primaire" onClick={actions.onNouveau}>Créer le premier élément</button>
          )}
        </div>
      ) : affichees.length === 0 ? (
        <div class="tavrim-carte tavrim-etat-liste">
          <p>{MESSAGES_MODULE.aucunResultat}</p>
          <button type="button" class="tavrim-bouton" onClick={etat.onEffacerFiltres}>Effacer les filtres</button>
        </div>
      ) : liste.telephone && !modeAlignement ? (
        <TableTelephone
          colonnes={etat.colonnesTelephone}
          lignes={affichees}
          enregistrements={etat.enregistrements}
          tri={etat.tri}
          devise={liste.devise}
          selection={selection}
          onTrier={etat.onTrier}
          onOuvrir={actions.onOuvrir}
          onActions={actions.onActions}
          solde={regleSolde(module)}
        />
      ) : (
        <TableBureau
          module={module}
          lignes={affichees}
          enregistrements={etat.enregistrements}
          tri={etat.tri}
          devise={liste.devise}
          peutEcrire={permissions.peutEcrire}
          selection={selection}
          onTrier={etat.onTrier}
          onOuvrir={actions.onOuvrir}
          onModifier={actions.onModifier}
          disposition={documents.disposition}
          modeAlignement={modeAlignement}
          cible={cible}
          onCibler={cibler}
          defilant={liste.telephone}
        />
      )}
    </>
  );
}
