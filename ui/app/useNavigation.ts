// Where the shell stands: the screen, the module open, its view, the Back stack, the menus, training
// mode, and the guard that holds a move while the record form has unsaved changes. The screens a role
// may not open are refused here, as catalogue/roles.json declares them (navigationRefusee).
import { useEffect, useRef, useState } from 'preact/hooks';
import { trouverModule } from '../core/catalogue';
import { demanderRetour } from '../lib/retour';
import type { Permissions } from '../security/permissions';
import type { OuvertureModule, VueModule } from '../workspace/contexte';
import type { IdEcran } from './ecrans';
import { cibleRetour, empiler, navigationRefusee, type Emplacement } from './navigation';

export interface OptionsNavigation {
  permissions: Permissions;
  secondaire: boolean;
  /** The dashboard shows: its counts are read again. */
  onAccueil(): void;
}

/** The event the phone's back key raises on the window; the shell's own Retour calls `retour`. */
export const EVENEMENT_RETOUR = 'tavrim-back';

export function useNavigation(o: OptionsNavigation) {
  const [ecran, setEcran] = useState<IdEcran>('accueil');
  const [moduleSelectionne, setModuleSelectionne] = useState('module1');
  const [vueModule, setVueModule] = useState<VueModule>('liste');
  const [formulaireModifie, setFormulaireModifie] = useState(false);
  const [navigationEnAttente, setNavigationEnAttente] = useState<(() => void) | null>(null);
  const [formation, setFormation] = useState(false);
  const [panneauModules, setPanneauModules] = useState(false);
  const [panneauPlus, setPanneauPlus] = useState(false);
  const [barreRepliee, setBarreRepliee] = useState(false);
  const pile = useRef<Emplacement[]>([]);
  // Bumped by every Open module: the module screen starts again on its list, even for the module
  // already shown (its form or detail view must not outlive the shell's cleared flags).
  const [ouverture, setOuverture] = useState(0);
  // What the last Open module asked for beyond the list (a record, a filter); the Back stack returns to
  // the plain list.
  const [ouvertureModule, setOuvertureModule] = useState<OuvertureModule | undefined>(undefined);

  const fermerPanneaux = () => {
    setPanneauModules(false);
    setPanneauPlus(false);
  };
  const enHaut = () => window.scrollTo?.(0, 0);
  const emplacementCourant = (): Emplacement =>
    ecran === 'module' ? { ecran, module: moduleSelectionne } : { ecran };
  const surEcran = (cible: IdEcran) => {
    setFormulaireModifie(false);
    setVueModule('liste');
    setEcran(cible);
  };

  const allerA = (cible: IdEcran, reinitialiser: boolean) => {
    if (reinitialiser || cible === 'accueil') pile.current = [];
    else pile.current = empiler(pile.current, emplacementCourant(), { ecran: cible });
    surEcran(cible);
    setOuverture((n) => n + 1);
    fermerPanneaux();
    enHaut();
    if (cible === 'accueil') o.onAccueil();
  };

  const ouvrirModuleSansGarde = (id: string, demande?: OuvertureModule) => {
    setOuvertureModule(demande);
    pile.current = empiler(pile.current, emplacementCourant(), { ecran: 'module', module: id });
    setModuleSelectionne(id);
    surEcran('module');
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
  const garder = (suite: () => void) => {
    if (ecran === 'module' && formulaireModifie) {
      fermerPanneaux();
      setNavigationEnAttente(() => suite);
      return;
    }
    suite();
  };

  const naviguer = (cible: IdEcran, reinitialiser = false) => {
    if (navigationRefusee(cible, o.permissions, o.secondaire)) return;
    garder(() => allerA(cible, reinitialiser));
  };

  const ouvrirModule = (id: string, demande?: OuvertureModule) => {
    if (!trouverModule(id)) return;
    garder(() => ouvrirModuleSansGarde(id, demande));
  };

  // Back closes the innermost thing first: a field's calendar, the guard's dialog, a menu, what the
  // screen has open; then the Back stack, then the dashboard.
  const retour = () => {
    if (demanderRetour('saisie')) return;
    if (navigationEnAttente) {
      setNavigationEnAttente(null);
      return;
    }
    if (panneauModules || panneauPlus) {
      fermerPanneaux();
      return;
    }
    if (demanderRetour('ecran')) return;
    const suite = cibleRetour(pile.current, emplacementCourant());
    if (!suite) return;
    pile.current = suite.pile;
    if (suite.cible.module) setModuleSelectionne(suite.cible.module);
    setOuvertureModule(undefined);
    surEcran(suite.cible.ecran);
    if (suite.cible.ecran === 'accueil') o.onAccueil();
  };

  const retourRef = useRef(retour);
  retourRef.current = retour;
  useEffect(() => {
    const ecouter = () => retourRef.current();
    window.addEventListener(EVENEMENT_RETOUR, ecouter);
    return () => window.removeEventListener(EVENEMENT_RETOUR, ecouter);
  }, []);

  return {
    ecran,
    moduleSelectionne,
    vueModule,
    formation,
    ouverture,
    ouvertureModule,
    panneauModules,
    panneauPlus,
    barreRepliee,
    gardeVisible: navigationEnAttente !== null,
    naviguer,
    ouvrirModule,
    retour: () => retourRef.current(),
    fermerPanneaux,
    setVueModule,
    setFormulaireModifie,
    /** A session opens: the dashboard, an empty Back stack, nothing held. */
    accueillir: () => {
      pile.current = [];
      setNavigationEnAttente(null);
      surEcran('accueil');
      fermerPanneaux();
    },
    demarrerFormation: () => changerFormation(true),
    quitterFormation: () => garder(() => changerFormation(false)),
    basculerModules: () => {
      setPanneauModules((ouvert) => !ouvert);
      setPanneauPlus(false);
    },
    basculerPlus: () => {
      setPanneauPlus((ouvert) => !ouvert);
      setPanneauModules(false);
    },
    basculerBarre: () => setBarreRepliee((r) => !r),
    continuerSaisie: () => setNavigationEnAttente(null),
    quitterSansEnregistrer: () => {
      const suite = navigationEnAttente;
      setNavigationEnAttente(null);
      setFormulaireModifie(false);
      suite?.();
    },
  };
}

export type Navigation = ReturnType<typeof useNavigation>;
