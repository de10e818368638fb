// The alignment toolbar above the list: which cell is targeted, the scope, and the buttons that
// write its horizontal and vertical alignment and its padding. Every change is saved at once.
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import {
  avecDensite, avecSurchargeCellule, avecSurchargeColonne, dispositionEffective, LIGNE_ENTETE,
  type DispositionTableau, type Surcharge,
} from '../documents/preferences';
import { enTexte, trouverChamp } from './champs';

export type Portee = 'cellule' | 'colonne';

export interface CibleAlignement {
  /** The record id, or "__header__" for the header row. */
  ligne: string;
  cle: string;
}

export interface ProprietesBarreAlignement {
  module: DefinitionModule;
  disposition: DispositionTableau;
  cible: CibleAlignement | null;
  portee: Portee;
  lignes: Enregistrement[];
  onPortee(p: Portee): void;
  onDisposition(d: DispositionTableau): void;
  onReinitialiser(): void;
}

const GROUPES = [
  { nom: 'Horizontal', prop: 'h', valeurs: [['left', 'Gauche'], ['center', 'Centré'], ['right', 'Droite']] },
  { nom: 'Vertical', prop: 'v', valeurs: [['top', 'Haut'], ['middle', 'Milieu'], ['bottom', 'Bas']] },
  { nom: 'Marges', prop: 'pad', valeurs: [['compact', 'Compact'], ['normal', 'Normal'], ['confort', 'Confort']] },
] as const;

export function texteCible(module: DefinitionModule, cible: CibleAlignement | null, lignes: Enregistrement[]): string {
  if (!cible) return 'Cliquez sur une cellule du tableau';
  const libelle = trouverChamp(module, cible.cle)?.libelle ?? cible.cle;
  if (cible.ligne === LIGNE_ENTETE) return `En-tête · ${libelle}`;
  const position = lignes.findIndex((e) => enTexte(e.id) === cible.ligne) + 1;
  return `Ligne ${position} · ${libelle}`;
}

export function BarreAlignement(props: ProprietesBarreAlignement) {
  const { module, disposition, cible, portee } = props;
  const effective = cible
    ? dispositionEffective(disposition, cible.ligne, cible.cle, trouverChamp(module, cible.cle)?.type)
    : { h: 'left', v: 'middle', pad: disposition.densiteGlobale };
  const appliquer = (prop: keyof Surcharge, valeur: string) => {
    if (!cible) {
      if (prop === 'pad') props.onDisposition(avecDensite(disposition, valeur as DispositionTableau['densiteGlobale']));
      return;
    }
    const partielle = { [prop]: valeur } as Surcharge;
    props.onDisposition(portee === 'colonne'
      ? avecSurchargeColonne(disposition, cible.cle, partielle)
      : avecSurchargeCellule(disposition, cible.ligne, cible.cle, partielle));
  };
  const bouton = (actif: boolean, texte: string, onClick: () => void, desactive = false) => (
    <button
      type="button"
      class={`tavrim-bouton tavrim-bouton-petit${actif ? ' tavrim-bouton-primaire' : ''}`}
      aria-pressed={actif}
      disabled={desactive}
      onClick={onClick}
    >
      {texte}
    </button>
  );
  return (
    <div class="tavrim-carte tavrim-barre-alignement" role="toolbar" aria-label="Alignement du tableau">
      <div class="tavrim-alignement-cible" aria-live="polite">{texteCible(module, cible, props.lignes)}</div>
      <div role="group" aria-label="Portée" class="tavrim-groupe-boutons">
        <span class="tavrim-alignement-groupe" aria-hidden="true">Portée</span>
        {bouton(portee === 'cellule', 'Cellule', () => props.onPortee('cellule'))}
        {bouton(portee === 'colonne', 'Colonne', () => props.onPortee('colonne'))}
      </div>
      {GROUPES.map((g) => (
        <div key={g.nom} role="group" aria-label={g.nom} class="tavrim-groupe-boutons">
          <span class="tavrim-alignement-groupe" aria-hidden="true">{g.nom}</span>
          {g.valeurs.map(([valeur, texte]) =>
            bouton(effective[g.prop] === valeur, texte, () => appliquer(g.prop, valeur), !cible && g.prop !== 'pad'))}
        </div>
      ))}
      <button type="button" class="tavrim-bouton tavrim-bouton-petit" onClick={props.onReinitialiser}>Réinitialiser</button>
    </div>
  );
}
