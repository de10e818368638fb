// The module screen: one module of the catalogue as a list, the detail of one record, or the record
// form. Everything specific to a module comes from its definition; the list state, the open view and
// the writes live in their hooks (useListeModule, useVueModule, useEnregistrementsModule), the
// documents in useDocumentsModule.
import { useState } from 'preact/hooks';
import type { Enregistrement } from '../core/catalogue';
import { messageWhatsAppOuvert, ouvrirWhatsApp } from '../lib/whatsapp';
import { useEchap, useRetour } from '../lib/retour';
import { focaliserApresEnregistrement } from './focusListe';
import type { ProprietesEcranModule, VueModule } from './contexte';
import { DialogueSuppression } from './DialogueSuppression';
import { useDocumentsModule, type TypeApercu } from './documents';
import { FeuilleActions } from './FeuilleActions';
import { FormulaireEnregistrement } from './formulaire/FormulaireEnregistrement';
import { cleAffichage } from './formulaire/presentation';
import { texteCompte } from './indicateurs';
import { libelleSelection } from './messages';
import { destinataireFiche, recapitulatifFiche } from './recapitulatif';
import { VueFiche } from './VueFiche';
import { VueListe, type ListeModule } from './VueListe';
import { nomFichierPartage, VisualiseurA4Differe } from '../documents/VisualiseurA4Differe';
import { orientationRequete } from '../documents/identiteDocument';
import './workspace.css';
import { SelecteurMois } from './MoisListe';
import { BilanBudget } from './budget/BilanBudget';
import { regleSolde } from './solde';
import { HistoriquePaie } from './paie/HistoriquePaie';
import { useListeModule } from './useListeModule';
import { defiler, useVueModule } from './useVueModule';
import { useEnregistrementsModule } from './useEnregistrementsModule';
import { DialogueCourses } from '../jour/DialogueCourses';
import type { Aujourdhui } from '../jour/aujourdhui';
import regleJour from '../../catalogue/aujourdhui.json';

export type { ProprietesEcranModule } from './contexte';

export const FICHE_INTROUVABLE = "Cet enregistrement n'existe plus.";

const TITRES_VUE: Record<Exclude<VueModule, 'liste'>, [string, string]> = {
  formulaire: ['Nouveau · ', 'Modifier · '],
  fiche: ['Fiche · ', 'Fiche · '],
};

export function EcranModule(props: ProprietesEcranModule) {
  const { module, source, permissions, devise, formation, telephone } = props;
  const ouverte = useVueModule({
    moduleId: module.id,
    permissions,
    memoriserPosition: () => etat.memoriserPosition(),
    onVue: props.onVue,
    onFormulaireModifie: props.onFormulaireModifie,
  });
  const { vue, fiche, feuille, message, informer } = ouverte;
  const etat = useListeModule({
    module, source, formation, devise,
    ecrituresExternes: props.ecrituresExternes,
    onCharge: (enregistrements, erreur) => {
      if (erreur) informer(erreur, true);
      ouverte.rafraichirFiche(enregistrements);
    },
    filtreInitial: props.ouverture?.filtre,
    onPremierAffichage: (scrollY, enrs) => {
      const ficheId = props.ouverture?.ficheId;
      const demandee = ficheId ? enrs.find((e) => String(e.id) === ficheId) : undefined;
      if (demandee) ouverte.ouvrirFiche(demandee);
      else if (ficheId) informer(FICHE_INTROUVABLE, true);
      else if (scrollY) defiler(scrollY);
    },
  });
  const { affichees, enregistrements, mois, selection } = etat;
  const [tiroirOutils, setTiroirOutils] = useState(false);
  const [jour, setJour] = useState<Aujourdhui | null>(null);
  // The shopping list belongs to the Provisions (the module the stock alert is declared in).
  const ouvrirCourses =
    module.id === regleJour.alerte_stock.module && !formation
      ? async () => {
        const r = await source.aujourdhui();
        if (r.ok && r.valeur.courses) setJour(r.valeur);
        else if (!r.ok) informer(r.message, true);
      }
      : undefined;
  const documents = useDocumentsModule(module, props.structure, informer);
  const donneesChangees = () => {
    void etat.recharger();
    props.onDonneesChangees();
  };
  const ecritures = useEnregistrementsModule({
    module, source, formation, permissions, informer,
    identifiant: props.identifiant,
    recharger: etat.recharger,
    onDonneesChangees: props.onDonneesChangees,
    onSupprimes: (ids) => {
      selection.retirer(ids);
      if (fiche && ids.includes(String(fiche.id))) ouverte.retourListe();
    },
    fermerFeuille: () => ouverte.setFeuille(null),
  });
  const { suppression } = ecritures;

  const envoyerWhatsApp = (enr: Enregistrement) => {
    const destinataire = destinataireFiche(enr, module, props.structure);
    void ouvrirWhatsApp(recapitulatifFiche(enr, module, props.structure, devise), destinataire).catch(() => undefined);
    informer(messageWhatsAppOuvert(destinataire));
  };

  const titreDocument = (type: TypeApercu) => (type === 'liste' ? `État — ${module.nom}${mois.suffixe}` : module.objetCentral);
  const apercu = (type: TypeApercu, enrs: Enregistrement[]) => {
    ouverte.setFeuille(null);
    documents.ouvrirApercu(type, enrs, titreDocument(type));
  };
  const imprimer = (type: TypeApercu, enrs: Enregistrement[]) => {
    ouverte.setFeuille(null);
    documents.imprimer(type, enrs, titreDocument(type));
  };

  // Back request from the shell: close the innermost thing that is open, else let the shell go back.
  const fermerInterieur = () => {
    if (vue === 'formulaire' && ouverte.poignee.current?.retour()) return true;
    if (tiroirOutils) {
      setTiroirOutils(false);
      return true;
    }
    if (jour) {
      setJour(null);
      return true;
    }
    if (suppression) {
      if (!ecritures.suppressionEnCours) ecritures.annulerSuppression();
      return true;
    }
    if (feuille) {
      ouverte.setFeuille(null);
      return true;
    }
    if (documents.apercu) {
      documents.fermerApercu();
      return true;
    }
    if (vue !== 'liste') {
      ouverte.quitterVue();
      return true;
    }
    return false;
  };
  useRetour('ecran', fermerInterieur);
  // Escape leaves a form or a detail view like the back button (the form asks first when it holds
  // changes); a dialog or the calendar that answered the key first has marked it handled.
  useEchap(fermerInterieur);

  const liste: ListeModule = {
    module, permissions, devise, telephone, etat, documents,
    tiroirOutils,
    onTiroirOutils: setTiroirOutils,
    csvEnCours: ecritures.csvEnCours,
    actions: {
      onNouveau: () => ouverte.ouvrirFormulaire(),
      onOuvrir: ouverte.ouvrirFiche,
      onModifier: (enr) => ouverte.ouvrirFormulaire(enr),
      onActions: ouverte.setFeuille,
      onSupprimerSelection: () => ecritures.demanderSuppression([...selection.ids], libelleSelection(selection.ids.size)),
      onApercu: () => apercu('liste', affichees),
      onExporterSelection: () => void documents.exporterSelection(etat.selectionnees()),
      onFicheVierge: () => void documents.ficheVierge(),
      onExporterCsv: () => void ecritures.exporterCsv(affichees),
      onImporterCsv: (fichier) => void ecritures.importerCsv(fichier),
      onCourses: ouvrirCourses && (() => void ouvrirCourses()),
    },
  };
  const quitterVue = ouverte.quitterVue;
  const titreVue = vue === 'liste' ? '' : TITRES_VUE[vue][vue === 'formulaire' && ouverte.enEdition ? 1 : 0] + module.objetCentral;

  return (
    <div class={`tavrim-module${telephone ? ' tavrim-module-telephone' : ''}`} data-module={module.id}>
      {vue !== 'liste' && (
        <div class="tavrim-barre-contextuelle tavrim-barre-module">
          <button type="button" class="tavrim-bouton" onClick={quitterVue}>Retour</button>
          <h2>{titreVue}</h2>
          <button type="button" class="tavrim-bouton" onClick={quitterVue}>{vue === 'formulaire' ? 'Annuler' : 'Fermer'}</button>
        </div>
      )}
      <header class="tavrim-entete-module">
        <div>
          <h1 class="tavrim-titre-module">{module.nom}</h1>
          <div class="tavrim-compte-module">{texteCompte(affichees, permissions.peutEcrire)}</div>
        </div>
        {vue !== 'liste' && (
          <button type="button" class="tavrim-bouton tavrim-masque-telephone" onClick={quitterVue}>Retour à la liste</button>
        )}
        {vue === 'liste' && !formation && permissions.peutEcrire && props.onDemarrerFormation && (
          <button type="button" class="tavrim-bouton tavrim-bouton-petit" onClick={props.onDemarrerFormation}>
            S'entraîner en mode formation
          </button>
        )}
      </header>
      {message && (
        <div class={`tavrim-carte-info${message.erreur ? ' tavrim-carte-info-erreur' : ''}`} role="status">
          <span>{message.texte}</span>
          <button type="button" class="tavrim-bouton tavrim-bouton-petit" aria-label="Fermer le message" onClick={ouverte.effacerMessage}>
            Fermer
          </button>
        </div>
      )}
      {vue === 'liste' && mois.champ && <SelecteurMois etat={mois} />}
      {vue === 'liste' && !etat.chargement && regleSolde(module) && (
        <BilanBudget
          enregistrements={enregistrements}
          duMois={affichees}
          mois={mois.mois}
          devise={devise}
          structure={props.structure}
          telephone={telephone}
          onMois={mois.changer}
          informer={informer}
        />
      )}
      {vue === 'liste' && <VueListe liste={liste} />}
      {vue === 'fiche' && fiche && (
        <VueFiche
          module={module}
          enr={fiche}
          devise={devise}
          permissions={permissions}
          onSupprimer={() => ecritures.demanderSuppression([String(fiche.id)], `cette fiche (${module.objetCentral})`)}
          onModifier={() => ouverte.ouvrirFormulaire(fiche)}
          onWhatsApp={() => envoyerWhatsApp(fiche)}
          orientation={documents.orientationFiche}
          onOrientation={documents.changerOrientationFiche}
          onApercu={() => apercu('fiche', [fiche])}
          onImprimer={() => imprimer('fiche', [fiche])}
          documentEnCours={documents.enCours}
          onExporterPdf={telephone ? undefined : () => void documents.exporterFiche(fiche)}
          onPdfInterne={telephone ? () => apercu('fiche', [fiche]) : undefined}
        />
      )}
      {vue === 'fiche' && fiche && module.table === 'personnel_maison' && (
        <HistoriquePaie
          module={module}
          enr={fiche}
          source={source}
          formation={formation}
          peutEcrire={permissions.peutEcrire}
          devise={devise}
          structure={props.structure}
          informer={informer}
          onPaye={donneesChangees}
        />
      )}
      {vue === 'formulaire' && (
        <FormulaireEnregistrement
          module={module}
          enregistrement={ouverte.enEdition}
          source={source}
          permissions={permissions}
          devise={devise}
          formation={formation}
          telephone={telephone}
          references={etat.references}
          identifiant={props.identifiant}
          enregistrer={ecritures.enregistrer}
          enregistrerDans={ecritures.enregistrerDans}
          onModifie={(modifie) => props.onFormulaireModifie(modifie)}
          onEnregistre={(enr, texte) => {
            ouverte.retourListe();
            informer(texte);
            focaliserApresEnregistrement(String(enr.id ?? ''));
          }}
          onQuitter={ouverte.retourListe}
          onDemarrerFormation={props.onDemarrerFormation}
          onDonneesChangees={donneesChangees}
          poignee={ouverte.poignee}
        />
      )}
      {feuille && (
        <FeuilleActions
          enr={feuille}
          permissions={permissions}
          onFermer={() => ouverte.setFeuille(null)}
          onOuvrir={() => ouverte.ouvrirFiche(feuille)}
          onModifier={() => ouverte.ouvrirFormulaire(feuille)}
          onSupprimer={() => ecritures.demanderSuppression([String(feuille.id)], cleAffichage(feuille))}
          onApercu={() => apercu('fiche', [feuille])}
          onImprimer={() => imprimer('fiche', [feuille])}
        />
      )}
      {documents.apercu && documents.requeteApercu && (
        <VisualiseurA4Differe
          requete={documents.requeteApercu}
          type={documents.apercu.type}
          nomFichier={nomFichierPartage(module.id, orientationRequete(documents.requeteApercu))}
          message={message?.texte}
          onOrientation={(o) => documents.changerOrientation(documents.apercu!.type, o)}
          onImprimer={() => {
            const a = documents.apercu!;
            documents.imprimer(a.type, a.enregistrements, a.titre);
          }}
          onEnregistrer={() => documents.exporterApercu(false)}
          onExterne={() => documents.exporterApercu(true)}
          onPartager={documents.apercu.enregistrements.length === 1
            ? () => envoyerWhatsApp(documents.apercu!.enregistrements[0])
            : undefined}
          genererPdf={documents.genererPdfApercu}
          onFermer={documents.fermerApercu}
        />
      )}
      {jour?.courses && (
        <DialogueCourses courses={jour.courses} date={jour.date} structure={props.structure} onFermer={() => setJour(null)} />
      )}
      {suppression && (
        <DialogueSuppression
          libelle={suppression.libelle}
          enCours={ecritures.suppressionEnCours}
          onAnnuler={ecritures.annulerSuppression}
          onConfirmer={ecritures.confirmerSuppression}
        />
      )}
    </div>
  );
}
