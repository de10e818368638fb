// The module screen: one module of the catalogue as a list, the detail of one record, or the record
// form. Everything specific to a module comes from its definition.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Enregistrement } from '../core/catalogue';
import type { ResultatSauvegarde } from '../data/source';
import { exporterCsv, importerCsv } from '../documents/echangeCsv';
import { ouvrirWhatsApp } from '../lib/whatsapp';
import { chargerModule } from './chargement';
import { focaliserApresEnregistrement } from './focusListe';
import { colonnesTelephone } from './colonnesTelephone';
import type { ProprietesEcranModule, VueModule } from './contexte';
import { DialogueSuppression } from './DialogueSuppression';
import { useDocumentsModule, type TypeApercu } from './documents';
import { FeuilleActions } from './FeuilleActions';
import type { PoigneeFormulaire } from './formulaire/contrat';
import { FormulaireEnregistrement } from './formulaire/FormulaireEnregistrement';
import { cleAffichage } from './formulaire/presentation';
import { cartesIndicateurs, texteCompte } from './indicateurs';
import { filtrerEntrees, preparerEntrees, trierEntrees, TOUS } from './liste';
import { dernierScroll, ecrireEtatListe, lireEtatListe } from './etatListe';
import { elementsSupprimes, libelleSelection, MESSAGES_MODULE, raison } from './messages';
import { MESSAGE_WHATSAPP_FICHE, recapitulatifFiche } from './recapitulatif';
import { useSelection } from './selection';
import { triApresClic, type Tri } from './tri';
import { VueFiche } from './VueFiche';
import { VueListe } from './VueListe';
import { nomFichierPartage, VisualiseurA4Differe } from '../documents/VisualiseurA4Differe';
import { orientationRequete } from '../documents/identiteDocument';
import './workspace.css';
import { SelecteurMois, useMoisListe } from './MoisListe';
import { BilanBudget } from './budget/BilanBudget';
import { regleSolde } from './solde';
import { HistoriquePaie } from './paie/HistoriquePaie';

export type { ProprietesEcranModule } from './contexte';

interface Message {
  texte: string;
  erreur: boolean;
}

interface DemandeSuppression {
  ids: string[];
  libelle: string;
}

const TITRES_VUE: Record<Exclude<VueModule, 'liste'>, [string, string]> = {
  formulaire: ['Nouveau · ', 'Modifier · '],
  fiche: ['Fiche · ', 'Fiche · '],
};

function surImageSuivante(action: () => void) {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(action);
  else setTimeout(action, 0);
}

function defiler(y: number) {
  surImageSuivante(() => window.scrollTo?.(0, y));
}

export function EcranModule(props: ProprietesEcranModule) {
  const { module, source, permissions, devise, formation, telephone } = props;
  // Read once: this screen is remounted for each module and mode.
  const [souvenir] = useState(() => lireEtatListe(module.id));
  const [vue, setVue] = useState<VueModule>('liste');
  const [enregistrements, setEnregistrements] = useState<Enregistrement[]>([]);
  const [references, setReferences] = useState<Record<string, Enregistrement[]>>({});
  const [chargement, setChargement] = useState(true);
  const [recherche, setRecherche] = useState(souvenir?.recherche ?? '');
  const [filtreStatut, setFiltreStatut] = useState(souvenir?.filtreStatut ?? TOUS);
  const [tri, setTri] = useState<Tri>(() =>
    souvenir ? { colonne: souvenir.triColonne, sens: souvenir.triSens } : { ...module.triDefaut },
  );
  const [fiche, setFiche] = useState<Enregistrement | null>(null);
  const [enEdition, setEnEdition] = useState<Enregistrement | undefined>(undefined);
  const [message, setMessage] = useState<Message | null>(null);
  const [suppression, setSuppression] = useState<DemandeSuppression | null>(null);
  const [suppressionEnCours, setSuppressionEnCours] = useState(false);
  const [feuille, setFeuille] = useState<Enregistrement | null>(null);
  const [tiroirOutils, setTiroirOutils] = useState(false);
  const [csvEnCours, setCsvEnCours] = useState(false);
  const poignee = useRef<PoigneeFormulaire | null>(null);
  const numeroChargement = useRef(0);

  // Derived values, each recomputed only when its own inputs change: a keystroke re-filters the
  // already sorted list and touches nothing else.
  const entrees = useMemo(() => preparerEntrees(enregistrements), [enregistrements]);
  const triees = useMemo(() => trierEntrees(module, entrees, tri), [module, entrees, tri]);
  // Budget and staff: the month shown comes before the search and the filter.
  const mois = useMoisListe(module);
  const duMois = useMemo(() => mois.filtrer(triees), [mois.filtrer, triees]);
  const filtrees = useMemo(
    () => filtrerEntrees(module, duMois, filtreStatut, recherche),
    [module, duMois, filtreStatut, recherche],
  );
  const affichees = useMemo(() => filtrees.map((e) => e.enr), [filtrees]);
  const cartes = useMemo(() => cartesIndicateurs(module, affichees, devise), [module, affichees, devise]);
  const colonnesTel = useMemo(() => colonnesTelephone(module), [module]);
  const selection = useSelection(affichees);

  const informer = (texte: string, erreur = false) => setMessage({ texte, erreur });
  const documents = useDocumentsModule(module, props.structure, informer);
  // The ticked records in the list's order, including those a filter hides now.
  const selectionnees = () => triees.map((e) => e.enr).filter((enr) => selection.ids.has(String(enr.id)));

  const recharger = useCallback(async () => {
    const numero = ++numeroChargement.current;
    const resultat = await chargerModule(source, module, formation);
    // A slower earlier load must not overwrite a later one.
    if (numero !== numeroChargement.current) return resultat.enregistrements;
    setEnregistrements(resultat.enregistrements);
    setReferences(resultat.references);
    setChargement(false);
    selection.garderExistants(resultat.enregistrements);
    if (!resultat.ok && resultat.message) setMessage({ texte: resultat.message, erreur: true });
    setFiche((ouverte) => (ouverte ? (resultat.enregistrements.find((e) => e.id === ouverte.id) ?? ouverte) : null));
    return resultat.enregistrements;
  }, [source, module, formation]);

  useEffect(() => {
    recharger().then(() => {
      if (souvenir?.scrollY) defiler(souvenir.scrollY);
    });
  }, [recharger]);

  // Device writes arrived: the list reads again, whatever view is open (a form keeps its input).
  const ecrituresVues = useRef(props.ecrituresExternes);
  useEffect(() => {
    if (props.ecrituresExternes === ecrituresVues.current) return;
    ecrituresVues.current = props.ecrituresExternes;
    void recharger();
  }, [props.ecrituresExternes, recharger]);

  // The remembered list state follows every change of the criteria.
  useEffect(() => {
    ecrireEtatListe(module.id, {
      recherche, filtreStatut, triColonne: tri.colonne, triSens: tri.sens, scrollY: dernierScroll(module.id),
    });
  }, [module.id, recherche, filtreStatut, tri]);

  useEffect(() => props.onVue(vue), [vue]);

  const memoriserPosition = () =>
    ecrireEtatListe(module.id, {
      recherche, filtreStatut, triColonne: tri.colonne, triSens: tri.sens, scrollY: window.scrollY || 0,
    });

  const retourListe = () => {
    setMessage(null);
    setVue('liste');
    setFiche(null);
    setEnEdition(undefined);
    props.onFormulaireModifie(false);
    defiler(dernierScroll(module.id));
  };

  const ouvrirFiche = (enr: Enregistrement) => {
    if (vue === 'liste') memoriserPosition();
    setMessage(null);
    setFeuille(null);
    setFiche(enr);
    setVue('fiche');
    window.scrollTo?.(0, 0);
  };

  const ouvrirFormulaire = (enr?: Enregistrement) => {
    if (!permissions.peutEcrire) {
      informer(enr ? MESSAGES_MODULE.refusModification : MESSAGES_MODULE.refusCreation, true);
      return;
    }
    if (vue === 'liste') memoriserPosition();
    setMessage(null);
    setFeuille(null);
    setEnEdition(enr);
    setVue('formulaire');
    window.scrollTo?.(0, 0);
  };

  /** "Retour", "Annuler", "Fermer", "Retour à la liste": the form asks first when it holds changes. */
  const quitterVue = () => {
    if (vue === 'formulaire' && poignee.current) poignee.current.quitter();
    else retourListe();
  };

  const enregistrer = async (donnees: Enregistrement, versionBase: number): Promise<ResultatSauvegarde> => {
    let resultat: ResultatSauvegarde;
    try {
      resultat = await source.enregistrer(module.table, donnees, versionBase, props.identifiant, formation);
    } catch (e) {
      return { ok: false, message: raison(MESSAGES_MODULE.enregistrementNonApplique, e) };
    }
    if (resultat.ok) {
      await recharger();
      props.onDonneesChangees();
    }
    return resultat;
  };

  const enregistrerDans = async (table: string, donnees: Enregistrement, versionBase: number) => {
    try {
      return await source.enregistrer(table, donnees, versionBase, props.identifiant, formation);
    } catch (e) {
      return { ok: false, message: raison(MESSAGES_MODULE.enregistrementNonApplique, e) };
    }
  };

  const demanderSuppression = (ids: string[], libelle: string) => {
    setFeuille(null);
    if (!permissions.peutSupprimer) {
      informer(MESSAGES_MODULE.refusSuppression, true);
      return;
    }
    if (ids.length > 0) setSuppression({ ids, libelle });
  };

  const confirmerSuppression = async () => {
    if (!suppression || suppressionEnCours) return;
    const { ids } = suppression;
    setSuppressionEnCours(true);
    let ok = false;
    let texte: string;
    try {
      const resultat = await source.supprimer(module.table, ids, props.identifiant, formation);
      ok = resultat.ok;
      texte = ok ? elementsSupprimes(ids.length) : resultat.message || MESSAGES_MODULE.suppressionNonAppliquee;
    } catch (e) {
      texte = raison(MESSAGES_MODULE.suppressionNonAppliquee, e);
    }
    setSuppressionEnCours(false);
    setSuppression(null);
    if (!ok) {
      // Part of the request may have gone through (one mutation per record on a phone): show the truth.
      await recharger();
      informer(texte, true);
      return;
    }
    selection.retirer(ids);
    if (fiche && ids.includes(String(fiche.id))) retourListe();
    await recharger();
    props.onDonneesChangees();
    informer(texte);
  };

  const exporter = async () => {
    if (csvEnCours || affichees.length === 0) return;
    setCsvEnCours(true);
    const compteRendu = await exporterCsv(module, affichees);
    setCsvEnCours(false);
    informer(compteRendu.message, !compteRendu.ok);
  };

  const importer = async (fichier: File) => {
    if (csvEnCours) return;
    setCsvEnCours(true);
    informer('Import du fichier CSV en cours…');
    const compteRendu = await importerCsv(
      { module, source, identifiant: props.identifiant, formation, peutEcrire: permissions.peutEcrire },
      fichier,
    );
    // Lines created before a failure stay: the list shows them either way.
    if (compteRendu.crees > 0 || compteRendu.ok) {
      await recharger();
      props.onDonneesChangees();
    }
    setCsvEnCours(false);
    informer(compteRendu.message, !compteRendu.ok);
  };

  const envoyerWhatsApp = (enr: Enregistrement) => {
    void ouvrirWhatsApp(recapitulatifFiche(enr, module, props.structure, devise)).catch(() => undefined);
    informer(MESSAGE_WHATSAPP_FICHE);
  };

  const titreDocument = (type: TypeApercu) => (type === 'liste' ? `État — ${module.nom}${mois.suffixe}` : module.objetCentral);
  const apercu = (type: TypeApercu, enrs: Enregistrement[]) => {
    setFeuille(null);
    documents.ouvrirApercu(type, enrs, titreDocument(type));
  };
  const imprimer = (type: TypeApercu, enrs: Enregistrement[]) => {
    setFeuille(null);
    documents.imprimer(type, enrs, titreDocument(type));
  };

  // Back request from the shell: close the innermost thing that is open, else let the shell go back.
  const retourRef = useRef<() => boolean>(() => false);
  retourRef.current = () => {
    if (vue === 'formulaire' && poignee.current?.retour()) return true;
    if (tiroirOutils) {
      setTiroirOutils(false);
      return true;
    }
    if (suppression) {
      if (!suppressionEnCours) setSuppression(null);
      return true;
    }
    if (feuille) {
      setFeuille(null);
      return true;
    }
    if (documents.apercu) {
      documents.fermerApercu();
      return true;
    }
    if (vue !== 'liste') {
      quitterVue();
      return true;
    }
    return false;
  };
  useEffect(() => {
    const ecouter = (e: Event) => {
      if (retourRef.current()) e.preventDefault();
    };
    // Escape leaves a form or a detail view like the back button (the form asks first when it holds
    // changes); a dialog or the calendar that answered the key first has marked it handled.
    const echap = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && !e.defaultPrevented && retourRef.current()) e.preventDefault();
    };
    window.addEventListener('tavrim-back-module', ecouter);
    window.addEventListener('keydown', echap);
    return () => {
      window.removeEventListener('tavrim-back-module', ecouter);
      window.removeEventListener('keydown', echap);
    };
  }, []);

  const effacerFiltres = () => {
    setRecherche('');
    setFiltreStatut(TOUS);
    mois.changer(null);
  };

  const titreVue = vue === 'liste' ? '' : TITRES_VUE[vue][vue === 'formulaire' && enEdition ? 1 : 0] + module.objetCentral;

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
          <button type="button" class="tavrim-bouton tavrim-bouton-petit" aria-label="Fermer le message" onClick={() => setMessage(null)}>
            Fermer
          </button>
        </div>
      )}
      {vue === 'liste' && mois.champ && <SelecteurMois etat={mois} />}
      {vue === 'liste' && !chargement && regleSolde(module) && (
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
      {vue === 'liste' && (
        <VueListe
          module={module}
          permissions={permissions}
          devise={devise}
          telephone={telephone}
          chargement={chargement}
          total={enregistrements.length}
          enregistrements={enregistrements}
          affichees={affichees}
          cartes={cartes}
          colonnesTelephone={colonnesTel}
          recherche={recherche}
          filtreStatut={filtreStatut}
          tri={tri}
          selection={selection}
          onRecherche={setRecherche}
          onFiltre={setFiltreStatut}
          onEffacerFiltres={effacerFiltres}
          onTrier={(colonne) => setTri((avant) => triApresClic(avant, colonne))}
          onNouveau={() => ouvrirFormulaire()}
          onOuvrir={ouvrirFiche}
          onModifier={(enr) => ouvrirFormulaire(enr)}
          onActions={setFeuille}
          onSupprimerSelection={() => demanderSuppression([...selection.ids], libelleSelection(selection.ids.size))}
          documents={documents}
          onApercu={() => apercu('liste', affichees)}
          documentEnCours={documents.enCours}
          onExporterSelection={() => void documents.exporterSelection(selectionnees())}
          onFicheVierge={() => void documents.ficheVierge()}
          tiroirOutils={tiroirOutils}
          csvEnCours={csvEnCours}
          onTiroirOutils={setTiroirOutils}
          onExporterCsv={() => void exporter()}
          onImporterCsv={(fichier) => void importer(fichier)}
        />
      )}
      {vue === 'fiche' && fiche && (
        <VueFiche
          module={module}
          enr={fiche}
          devise={devise}
          permissions={permissions}
          onSupprimer={() => demanderSuppression([String(fiche.id)], `cette fiche (${module.objetCentral})`)}
          onModifier={() => ouvrirFormulaire(fiche)}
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
          onPaye={() => {
            void recharger();
            props.onDonneesChangees();
          }}
        />
      )}
      {vue === 'formulaire' && (
        <FormulaireEnregistrement
          module={module}
          enregistrement={enEdition}
          source={source}
          permissions={permissions}
          devise={devise}
          formation={formation}
          telephone={telephone}
          references={references}
          identifiant={props.identifiant}
          enregistrer={enregistrer}
          enregistrerDans={enregistrerDans}
          onModifie={(modifie) => props.onFormulaireModifie(modifie)}
          onEnregistre={(enr, texte) => {
            retourListe();
            informer(texte);
            focaliserApresEnregistrement(String(enr.id ?? ''));
          }}
          onQuitter={retourListe}
          onDemarrerFormation={props.onDemarrerFormation}
          onDonneesChangees={() => {
            void recharger();
            props.onDonneesChangees();
          }}
          poignee={poignee}
        />
      )}
      {feuille && (
        <FeuilleActions
          enr={feuille}
          permissions={permissions}
          onFermer={() => setFeuille(null)}
          onOuvrir={() => ouvrirFiche(feuille)}
          onModifier={() => ouvrirFormulaire(feuille)}
          onSupprimer={() => demanderSuppression([String(feuille.id)], cleAffichage(feuille))}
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
      {suppression && (
        <DialogueSuppression
          libelle={suppression.libelle}
          enCours={suppressionEnCours}
          onAnnuler={() => setSuppression(null)}
          onConfirmer={confirmerSuppression}
        />
      )}
    </div>
  );
}
