// The list as a full table: every list column, sortable headers, badges, row actions.
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import { Icone } from '../lib/icones';
import { useMemo } from 'preact/hooks';
import { ContenuCellule, titreCellule } from './CelluleValeur';
import { useLargeurs, type GabaritTableau } from './largeurs';
import { estChampMontant, trouverChamp } from './champs';
import type { Tri } from './tri';
import type { SelectionListe } from './selection';
import { CaseTout, CorpsFenetre } from './PiecesTable';

export interface ProprietesTableBureau {
  module: DefinitionModule;
  lignes: Enregistrement[];
  /** Every loaded record, shown or not: the column widths come from them. */
  enregistrements: Enregistrement[];
  tri: Tri;
  devise: string;
  peutEcrire: boolean;
  selection: SelectionListe;
  onTrier(colonne: string): void;
  onOuvrir(enr: Enregistrement): void;
  onModifier(enr: Enregistrement): void;
}

const GABARIT: GabaritTableau = {
  marge: 21, marqueTri: ' [Z-A]', exemple: 'EXEMPLE', margeExemple: 18, margeBadge: 18, plafond: 320,
};
// Below this frame width the sample mark shrinks to "EX", leaving its room to the code.
const GABARIT_ETROIT: GabaritTableau = { ...GABARIT, exemple: 'EX' };
const ETROIT = 900;
const gabaritSelonPlace = (place: number) => (place > 0 && place < ETROIT ? GABARIT_ETROIT : GABARIT);
const CASE = 40;
const ACTIONS = 124;

export function TableBureau(props: ProprietesTableBureau) {
  const { module, lignes, tri, devise, selection } = props;
  const champs = useMemo(() => module.colonnes.map((cle, i) => {
    const champ = trouverChamp(module, cle);
    return { cle, champ, premiere: i === 0, entete: champ?.libelle ?? cle };
  }), [module]);
  const { cadre, largeurs, gabarit } = useLargeurs(champs, props.enregistrements, devise, gabaritSelonPlace, CASE + ACTIONS, 48);
  const nbColonnes = champs.length + 2;
  return (
    <div class="tavrim-tableau-cadre tavrim-liste-cadre" ref={cadre}>
      <table class="tavrim-tableau tavrim-liste">
        <colgroup>
          <col style={{ width: `${CASE}px` }} />
          {largeurs.map((l, i) => <col key={champs[i].cle} style={l === null ? undefined : { width: `${l}px` }} />)}
          <col style={{ width: `${ACTIONS}px` }} />
        </colgroup>
        <thead>
          <tr>
            <CaseTout selection={selection} />
            {champs.map(({ cle, champ }) => {
              const libelle = champ?.libelle ?? cle;
              const marque = tri.colonne === cle ? (tri.sens === 'asc' ? ' [A-Z]' : ' [Z-A]') : '';
              return (
                <th
                  key={cle}
                  class={`tavrim-triable${champ && estChampMontant(champ) ? ' tavrim-num' : ''}`}
                  aria-sort={tri.colonne === cle ? (tri.sens === 'asc' ? 'ascending' : 'descending') : undefined}
                  onClick={() => props.onTrier(cle)}
                >
                  {libelle + marque}
                </th>
              );
            })}
            <th class="tavrim-colonne-actions-bureau">Actions</th>
          </tr>
        </thead>
        <CorpsFenetre
          lignes={lignes}
          colonnes={nbColonnes - 1}
          hauteurLigne={45}
          selection={selection}
          cellules={(enr) => (
            <>
              {champs.map(({ cle, champ }, i) => (
                <td key={cle} class={champ && estChampMontant(champ) ? 'tavrim-num' : undefined} title={titreCellule(champ, enr[cle], devise)}>
                  <ContenuCellule champ={champ} enr={enr} cle={cle} devise={devise} premiere={i === 0} court={gabarit === GABARIT_ETROIT} />
                </td>
              ))}
              <td class="tavrim-actions-ligne">
                <button type="button" class="tavrim-bouton tavrim-bouton-petit" onClick={() => props.onOuvrir(enr)}>Ouvrir</button>
                {props.peutEcrire && (
                  <button type="button" class="tavrim-bouton tavrim-bouton-petit tavrim-bouton-icone" aria-label="Modifier" title="Modifier" onClick={() => props.onModifier(enr)}>
                    <Icone nom="modifier" taille={16} />
                  </button>
                )}
              </td>
            </>
          )}
        />
      </table>
    </div>
  );
}
