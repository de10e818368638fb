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
import { dispositionEffective, LIGNE_ENTETE, PADDING_ECRAN_PX, type DispositionTableau } from '../documents/preferences';
import type { DispositionCellule } from '../documents/types';
import type { CibleAlignement } from './BarreAlignement';
import type { JSX } from 'preact';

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
  /** The module's table layout: each cell's alignment and padding. */
  disposition: DispositionTableau;
  modeAlignement: boolean;
  cible: CibleAlignement | null;
  /** A cell chosen for alignment: by a click in alignment mode, by a double click otherwise. */
  onCibler(cible: CibleAlignement): void;
  /**
   * A phone shows this table only to target cells for alignment: it keeps readable columns and
   * scrolls sideways inside its frame rather than squeezing every column to a few letters.
   */
  defilant?: boolean;
}

function styleDisposition(d: DispositionCellule): JSX.CSSProperties {
  const p = PADDING_ECRAN_PX[d.pad];
  return { textAlign: d.h, verticalAlign: d.v, padding: `${p.v}px ${p.h}px` };
}

const GABARIT: GabaritTableau = {
  marge: 21, marqueTri: ' [Z-A]', exemple: 'EXEMPLE', margeExemple: 18, margeBadge: 18, plafond: 320, enteteEntiere: true,
};
// Below this frame width the sample mark shrinks to "EX", leaving its room to the code.
const GABARIT_ETROIT: GabaritTableau = { ...GABARIT, exemple: 'EX' };
const ETROIT = 900;
// A cell's room around its text follows the widest padding the module's layout uses (both sides plus
// the rule), so a value measured whole is shown whole. One object per case keeps the widths memoised.
const gabarits = new Map<string, GabaritTableau>();
function gabaritPour(place: number, marge: number): GabaritTableau {
  const etroit = place > 0 && place < ETROIT;
  const cle = `${etroit}:${marge}`;
  let gabarit = gabarits.get(cle);
  if (!gabarit) {
    gabarit = { ...(etroit ? GABARIT_ETROIT : GABARIT), marge };
    gabarits.set(cle, gabarit);
  }
  return gabarit;
}
function margeCellule(d: DispositionTableau): number {
  let h = PADDING_ECRAN_PX[d.densiteGlobale]?.h ?? PADDING_ECRAN_PX.normal.h;
  for (const s of [...Object.values(d.colonnes), ...Object.values(d.cellules)]) {
    if (s?.pad && PADDING_ECRAN_PX[s.pad]) h = Math.max(h, PADDING_ECRAN_PX[s.pad].h);
  }
  return Math.max(GABARIT.marge, 2 * h + 1);
}
const CASE = 40;
const ACTIONS = 124;
// Room of a free-text column when the table scrolls sideways.
const TEXTE_DEFILANT = 140;

export function TableBureau(props: ProprietesTableBureau) {
  const { module, lignes, tri, devise, selection } = props;
  const champs = useMemo(() => module.colonnes.map((cle, i) => {
    const champ = trouverChamp(module, cle);
    return { cle, champ, premiere: i === 0, entete: champ?.libelle ?? cle };
  }), [module]);
  const marge = margeCellule(props.disposition);
  const { cadre, largeurs, gabarit } = useLargeurs(champs, props.enregistrements, devise, (place) => gabaritPour(place, marge), CASE + ACTIONS, 48, props.defilant);
  const largeurTable = props.defilant
    ? largeurs.reduce<number>((s, l) => s + (l ?? TEXTE_DEFILANT), CASE + ACTIONS)
    : undefined;
  const nbColonnes = champs.length + 2;
  const { disposition, modeAlignement, cible } = props;
  const estCible = (ligne: string, cle: string) => cible?.ligne === ligne && cible.cle === cle;
  const classeAlignement = (ligne: string, cle: string) =>
    `${modeAlignement ? ' tavrim-alignable' : ''}${estCible(ligne, cle) ? ' tavrim-cible-alignement' : ''}`;
  return (
    <div class="tavrim-tableau-cadre tavrim-liste-cadre" ref={cadre}>
      <table
        class={`tavrim-tableau tavrim-liste${modeAlignement ? ' tavrim-liste-alignement' : ''}`}
        style={largeurTable === undefined ? undefined : { minWidth: `${largeurTable}px` }}
      >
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
                  class={`tavrim-triable${champ && estChampMontant(champ) ? ' tavrim-num' : ''}${classeAlignement(LIGNE_ENTETE, cle)}`}
                  style={styleDisposition(dispositionEffective(disposition, LIGNE_ENTETE, cle, champ?.type))}
                  aria-sort={tri.colonne === cle ? (tri.sens === 'asc' ? 'ascending' : 'descending') : undefined}
                  title={`${libelle} — ${modeAlignement ? 'Cliquer pour aligner cette colonne' : 'Cliquer pour trier (double-clic pour aligner)'}`}
                  onClick={() => (modeAlignement ? props.onCibler({ ligne: LIGNE_ENTETE, cle }) : props.onTrier(cle))}
                  onDblClick={() => props.onCibler({ ligne: LIGNE_ENTETE, cle })}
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
          hauteurLigne={disposition.densiteGlobale === 'confort' ? 49 : 45}
          selection={selection}
          cellules={(enr) => (
            <>
              {champs.map(({ cle, champ }, i) => {
                const id = String(enr.id);
                return (
                <td
                  key={cle}
                  class={`${champ && estChampMontant(champ) ? 'tavrim-num' : ''}${classeAlignement(id, cle)}`.trim() || undefined}
                  style={styleDisposition(dispositionEffective(disposition, id, cle, champ?.type))}
                  title={titreCellule(champ, enr[cle], devise)}
                  onClick={modeAlignement ? () => props.onCibler({ ligne: id, cle }) : undefined}
                  onDblClick={() => props.onCibler({ ligne: id, cle })}
                >
                  <ContenuCellule champ={champ} enr={enr} cle={cle} devise={devise} premiere={i === 0} court={gabarit.exemple === GABARIT_ETROIT.exemple} />
                </td>
                );
              })}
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
