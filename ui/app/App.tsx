import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { IDENTITE_APPLICATION } from '../lib/identite';
import { CATALOGUE, trouverModule } from '../core/catalogue';
import { sourcePrincipale } from '../data/principal';
import type { SourceDonnees } from '../data/source';
import { invoquer, pontPresent } from '../lib/hote';
import { structureDepuis, structureParDefaut, type ProfilStructure } from '../lib/montant';
import { lireTheme, appliquerTheme, type Theme } from '../lib/theme';
import { LIBELLES_ROLES, permissionsDuRole } from '../security/permissions';
import { EcranModule } from '../workspace/EcranModule';
import type { VueModule } from '../workspace/contexte';
import { calendrierOuvert } from '../workspace/saisie/calendrier';
import { useDisposition } from './disposition';
import type { IdEcran } from './ecrans';
import { cibleRetour, empiler, navigationRefusee, type Emplacement } from './navigation';
import { Shell } from './Shell';
import { TableauDeBord } from './TableauDeBord';
import './shell.css';

// Until accounts exist, the person at the PC is the owner.
const COMPTE_PROPRIETAIRE = { identifiant: 'proprietaire', nom_complet: 'Propriétaire', role: 'proprietaire' } as const;

export function App() {
  const source: SourceDonnees = useMemo(() => sourcePrincipale(), []);
  const [pret, setPret] = useState(false);
  const [structure, setStructure] = useState<ProfilStructure>(structureParDefaut);
  const [compteurs, setCompteurs] = useState<Record<string, number>>({});
  const [ecran, setEcran] = useState<IdEcran>('accueil');
  const [moduleSelectionne, setModuleSelectionne] = useState('module1');
  const [vueModule, setVueModule] = useState<VueModule>('liste');
  const [formulaireModifie, setFormulaireModifie] = useState(false);
  const [navigationEnAttente, setNavigationEnAttente] = useState<(() => void) | null>(null);
  const [formation, setFormation] = useState(false);
  const [panneauModules, setPanneauModules] = useState(false);
  const [panneauPlus, setPanneauPlus] = useState(false);
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [theme, setTheme] = useState<Theme>(() => lireTheme());
  const pile = useRef<Emplacement[]>([]);
  // Bumped by every Open module: the module screen starts again on its list, even for the module
  // already shown (its form or detail view must not outlive the shell's cleared flags).
  const [ouverture, setOuverture] = useState(0);
  const disposition = useDisposition();
  const compte = COMPTE_PROPRIETAIRE;
  const permissions = permissionsDuRole(compte.role);

  const rafraichirCompteurs = useCallback(() => {
    source.compter().then(setCompteurs, () => undefined);
  }, [source]);

  // Start-up: the structure profile and the record counts, then the shell.
  useEffect(() => {
    (async () => {
      if (pontPresent()) {
        try {
          setStructure(structureDepuis(await invoquer('lire_structure', {}, 'local')));
        } catch {
          /* the defaults stand */
        }
        rafraichirCompteurs();
      }
      setPret(true);
    })();
  }, [rafraichirCompteurs]);

  useEffect(() => appliquerTheme(theme), [theme]);

  const fermerPanneaux = () => {
    setPanneauModules(false);
    setPanneauPlus(false);
  };
  const enHaut = () => window.scrollTo?.(0, 0);
  const emplacementCourant = (): Emplacement =>
    ecran === 'module' ? { ecran, module: moduleSelectionne } : { ecran };

  const allerA = (cible: IdEcran, reinitialiser: boolean) => {
    if (reinitialiser || cible === 'accueil') pile.current = [];
    else pile.current = empiler(pile.current, emplacementCourant(), { ecran: cible });
    setFormulaireModifie(false);
    setVueModule('liste');
    setEcran(cible);
    fermerPanneaux();
    enHaut();
    if (cible === 'accueil') rafraichirCompteurs();
  };

  const ouvrirModuleSansGarde = (id: string) => {
    pile.current = empiler(pile.current, emplacementCourant(), { ecran: 'module', module: id });
    setFormulaireModifie(false);
    setVueModule('liste');
    setModuleSelectionne(id);
    setEcran('module');
    setOuverture((n) => n + 1);
    fermerPanneaux();
    enHaut();
  };

  // Entering or leaving training mode shows the module's list again, from the other records.
  const changerFormation = (active: boolean) => {
    setFormulaireModifie(false);
    setVueModule('liste');
    setFormation(active);
  };

  // With unsaved changes in the record form, any move waits for the user's answer.
  const garder = (suite: () => void): boolean => {
    if (ecran === 'module' && formulaireModifie) {
      fermerPanneaux();
      setNavigationEnAttente(() => suite);
      return true;
    }
    return false;
  };

  const naviguer = (cible: IdEcran, reinitialiser = false) => {
    if (navigationRefusee(cible, permissions, source.secondaire)) return;
    const suite = () => allerA(cible, reinitialiser);
    if (!garder(suite)) suite();
  };

  const ouvrirModule = (id: string) => {
    if (!trouverModule(id)) return;
    const suite = () => ouvrirModuleSansGarde(id);
    if (!garder(suite)) suite();
  };

  const retour = () => {
    if (calendrierOuvert()) {
      window.dispatchEvent(new Event('tavrim-back-cal'));
      return;
    }
    if (navigationEnAttente) {
      setNavigationEnAttente(null);
      return;
    }
    if (panneauModules || panneauPlus) {
      fermerPanneaux();
      return;
    }
    const demande = new Event('tavrim-back-module', { cancelable: true });
    window.dispatchEvent(demande);
    if (demande.defaultPrevented) return;
    const suite = cibleRetour(pile.current, emplacementCourant());
    if (!suite) return;
    pile.current = suite.pile;
    if (suite.cible.module) setModuleSelectionne(suite.cible.module);
    setFormulaireModifie(false);
    setVueModule('liste');
    setEcran(suite.cible.ecran);
    if (suite.cible.ecran === 'accueil') rafraichirCompteurs();
  };

  // Every back button of the shell (and anything else) raises the same window event.
  const retourRef = useRef(retour);
  retourRef.current = retour;
  useEffect(() => {
    const ecouter = () => retourRef.current();
    window.addEventListener('tavrim-back', ecouter);
    return () => window.removeEventListener('tavrim-back', ecouter);
  }, []);

  if (!pret) return <div class="tavrim-chargement">Chargement de {IDENTITE_APPLICATION.nom}...</div>;

  const module = trouverModule(moduleSelectionne) ?? CATALOGUE[0];
  return (
    <Shell
      ecran={ecran}
      moduleSelectionne={moduleSelectionne}
      vueModule={vueModule}
      largeur={disposition.largeur}
      permissions={permissions}
      secondaire={source.secondaire}
      theme={theme}
      formation={formation}
      panneauModules={panneauModules}
      panneauPlus={panneauPlus}
      barreRepliee={barreRepliee}
      gardeVisible={navigationEnAttente !== null}
      clavierOuvert={disposition.clavierOuvert}
      onRetour={() => window.dispatchEvent(new Event('tavrim-back'))}
      onNaviguer={naviguer}
      onOuvrirModule={ouvrirModule}
      onBasculerModules={() => {
        setPanneauModules((o) => !o);
        setPanneauPlus(false);
      }}
      onBasculerPlus={() => {
        setPanneauPlus((o) => !o);
        setPanneauModules(false);
      }}
      onFermerPanneaux={fermerPanneaux}
      onBasculerBarre={() => setBarreRepliee((r) => !r)}
      onBasculerTheme={() => {
        setTheme((t) => (t === 'clair' ? 'sombre' : 'clair'));
        fermerPanneaux();
      }}
      onQuitterFormation={() => {
        const suite = () => changerFormation(false);
        if (!garder(suite)) suite();
      }}
      onContinuerSaisie={() => setNavigationEnAttente(null)}
      onQuitterSansEnregistrer={() => {
        const suite = navigationEnAttente;
        setNavigationEnAttente(null);
        setFormulaireModifie(false);
        suite?.();
      }}
    >
      {ecran === 'accueil' && (
        <TableauDeBord
          structure={structure}
          compteurs={compteurs}
          nomComplet={compte.nom_complet}
          libelleRole={LIBELLES_ROLES[compte.role]}
          permissions={permissions}
          secondaire={source.secondaire}
          telephone={disposition.telephone}
          chargerExemples={async () => {
            try {
              const n = await invoquer<number>('charger_exemples', {}, 'local');
              rafraichirCompteurs();
              return { ok: true, message: `${n} exemples créés.` };
            } catch (e) {
              return { ok: false, message: e instanceof Error ? e.message : String(e) };
            }
          }}
          onOuvrirModule={ouvrirModule}
          onOuvrirAide={() => naviguer('aide')}
        />
      )}
      {ecran === 'module' && (
        <EcranModule
          key={`${module.id}-${formation}-${ouverture}`}
          module={module}
          source={source}
          identifiant={compte.identifiant}
          permissions={permissions}
          structure={structure}
          devise={structure.devise}
          formation={formation}
          telephone={disposition.telephone}
          onVue={setVueModule}
          onFormulaireModifie={setFormulaireModifie}
          onDonneesChangees={rafraichirCompteurs}
          onDemarrerFormation={() => changerFormation(true)}
        />
      )}
    </Shell>
  );
}
