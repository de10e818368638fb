// The module's list state: the records of the mode and their references, the remembered search,
// status filter, sort and month, what they leave displayed, and the ticked records.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import type { SourceDonnees } from '../data/source';
import { chargerModule } from './chargement';
import { colonnesTelephone, type ColonneTelephone } from './colonnesTelephone';
import { dernierScroll, ecrireEtatListe, lireEtatListe } from './etatListe';
import { cartesIndicateurs, type CarteIndicateur } from './indicateurs';
import { filtrerEntrees, garderFiltre, preparerEntrees, trierEntrees, TOUS, type FiltreEnregistrements } from './liste';
import { useMoisListe, type MoisListe } from './MoisListe';
import { useSelection, type SelectionListe } from './selection';
import { triApresClic, type Tri } from './tri';

export interface EtatListeModule {
  chargement: boolean;
  /** Every loaded record, for the column widths and the budget. */
  enregistrements: Enregistrement[];
  references: Record<string, Enregistrement[]>;
  /** The records the month, the filter and the search leave, in the list's order. */
  affichees: Enregistrement[];
  cartes: CarteIndicateur[];
  colonnesTelephone: ColonneTelephone[];
  recherche: string;
  filtreStatut: string;
  /** The filter the list was opened with, until it is taken away. */
  filtreSpecial: FiltreEnregistrements | null;
  tri: Tri;
  mois: MoisListe;
  selection: SelectionListe;
  onRecherche(texte: string): void;
  onFiltre(statut: string): void;
  onFiltreSpecial(filtre: FiltreEnregistrements | null): void;
  onTrier(colonne: string): void;
  onEffacerFiltres(): void;
  /** The ticked records in the list's order, including those a filter hides now. */
  selectionnees(): Enregistrement[];
  /** Reads the records again; a slower earlier load never overwrites a later one. */
  recharger(): Promise<Enregistrement[]>;
  /** Keeps the criteria and the scroll position for the next visit. */
  memoriserPosition(): void;
}

export interface OptionsListeModule {
  module: DefinitionModule;
  source: SourceDonnees;
  formation: boolean;
  devise: string;
  /** Grows when writes made elsewhere reached the store. */
  ecrituresExternes?: number;
  /** Told after each load, with the load's error if it had one. */
  onCharge(enregistrements: Enregistrement[], erreur: string | undefined): void;
  /** Called once the first load is shown, with the remembered scroll position and the records. */
  onPremierAffichage(scrollY: number | undefined, enregistrements: Enregistrement[]): void;
  /** Opened on exactly these records: the remembered search and status filter do not apply. */
  filtreInitial?: FiltreEnregistrements;
}

export function useListeModule(o: OptionsListeModule): EtatListeModule {
  const { module, source, formation, devise } = o;
  // Read once: the module screen is remounted for each module and mode.
  const [souvenir] = useState(() => lireEtatListe(module.id));
  const [enregistrements, setEnregistrements] = useState<Enregistrement[]>([]);
  const [references, setReferences] = useState<Record<string, Enregistrement[]>>({});
  const [chargement, setChargement] = useState(true);
  const [filtreSpecial, setFiltreSpecial] = useState<FiltreEnregistrements | null>(o.filtreInitial ?? null);
  const [recherche, setRecherche] = useState(o.filtreInitial ? '' : souvenir?.recherche ?? '');
  const [filtreStatut, setFiltreStatut] = useState(o.filtreInitial ? TOUS : souvenir?.filtreStatut ?? TOUS);
  const [tri, setTri] = useState<Tri>(() =>
    souvenir ? { colonne: souvenir.triColonne, sens: souvenir.triSens } : { ...module.triDefaut },
  );
  const numeroChargement = useRef(0);
  const surCharge = useRef(o.onCharge);
  surCharge.current = o.onCharge;

  // Derived values, each recomputed only when its own inputs change: a keystroke re-filters the
  // already sorted list and touches nothing else.
  const entrees = useMemo(() => preparerEntrees(enregistrements), [enregistrements]);
  const triees = useMemo(() => trierEntrees(module, entrees, tri), [module, entrees, tri]);
  // Budget and staff: the month shown comes before the search and the filter.
  const mois = useMoisListe(module);
  const duMois = useMemo(() => mois.filtrer(triees), [mois.filtrer, triees]);
  const gardees = useMemo(() => garderFiltre(duMois, filtreSpecial), [duMois, filtreSpecial]);
  const filtrees = useMemo(
    () => filtrerEntrees(module, gardees, filtreStatut, recherche),
    [module, gardees, filtreStatut, recherche],
  );
  const affichees = useMemo(() => filtrees.map((e) => e.enr), [filtrees]);
  const cartes = useMemo(() => cartesIndicateurs(module, affichees, devise), [module, affichees, devise]);
  const colonnesTel = useMemo(() => colonnesTelephone(module), [module]);
  const selection = useSelection(affichees);

  const recharger = useCallback(async () => {
    const numero = ++numeroChargement.current;
    const resultat = await chargerModule(source, module, formation);
    if (numero !== numeroChargement.current) return resultat.enregistrements;
    setEnregistrements(resultat.enregistrements);
    setReferences(resultat.references);
    setChargement(false);
    selection.garderExistants(resultat.enregistrements);
    surCharge.current(resultat.enregistrements, !resultat.ok && resultat.message ? resultat.message : undefined);
    return resultat.enregistrements;
  }, [source, module, formation]);

  useEffect(() => {
    recharger().then((enrs) => o.onPremierAffichage(o.filtreInitial ? undefined : souvenir?.scrollY, enrs));
  }, [recharger]);

  // Device writes arrived: the list reads again, whatever view is open (a form keeps its input).
  const ecrituresVues = useRef(o.ecrituresExternes);
  useEffect(() => {
    if (o.ecrituresExternes === ecrituresVues.current) return;
    ecrituresVues.current = o.ecrituresExternes;
    void recharger();
  }, [o.ecrituresExternes, recharger]);

  // The remembered list state follows every change of the criteria.
  const etat = (scrollY: number) => ({ recherche, filtreStatut, triColonne: tri.colonne, triSens: tri.sens, scrollY });
  useEffect(() => {
    ecrireEtatListe(module.id, etat(dernierScroll(module.id)));
  }, [module.id, recherche, filtreStatut, tri]);

  return {
    chargement,
    enregistrements,
    references,
    affichees,
    cartes,
    colonnesTelephone: colonnesTel,
    recherche,
    filtreStatut,
    filtreSpecial,
    tri,
    mois,
    selection,
    onRecherche: setRecherche,
    onFiltre: setFiltreStatut,
    onFiltreSpecial: setFiltreSpecial,
    onTrier: (colonne) => setTri((avant) => triApresClic(avant, colonne)),
    onEffacerFiltres: () => {
      setRecherche('');
      setFiltreStatut(TOUS);
      setFiltreSpecial(null);
      mois.changer(null);
    },
    selectionnees: () => triees.map((e) => e.enr).filter((enr) => selection.ids.has(String(enr.id))),
    recharger,
    memoriserPosition: () => ecrireEtatListe(module.id, etat(window.scrollY || 0)),
  };
}
