// The list on a phone: three columns at most, short labels, a "⋮" per row for its actions, and the
// totals of the money column under the list.
import { useMemo } from 'preact/hooks';
import type { Enregistrement } from '../core/catalogue';
import { ContenuCellule, titreCellule } from './CelluleValeur';
import { useLargeurs, type GabaritTableau } from './largeurs';
import type { ColonneTelephone } from './colonnesTelephone';
import { lignesPiedTelephone, type RegleSolde } from './solde';
import type { SelectionListe } from './selection';
import type { Tri } from './tri';
import { CaseTout, CorpsFenetre } from './PiecesTable';

export interface ProprietesTableTelephone {
  colonnes: ColonneTelephone[];
  lignes: Enregistrement[];
  /** Every loaded record, shown or not: the column widths come from them. */
  enregistrements: Enregistrement[];
  tri: Tri;
  devise: string;
  selection: SelectionListe;
  onTrier(colonne: string): void;
  onOuvrir(enr: Enregistrement): void;
  onActions(enr: Enregistrement): void;
  /** Budget movements: the footer gives income, spending and the net. */
  solde?: RegleSolde | null;
}

const GABARIT: GabaritTableau = {
  marge: 11, marqueTri: ' ▼', exemple: 'EX', margeExemple: 12, exempleAuDessus: true, margeBadge: 18, plafond: 180,
  taillePolice: 13,
};
const CASE = 28;
const ACTIONS = 40;

const CLASSES_ALIGNEMENT = { gauche: undefined, centre: 'tavrim-centre', droite: 'tavrim-num' } as const;

export function TableTelephone(props: ProprietesTableTelephone) {
  const { colonnes, lignes, tri, devise, selection } = props;
  const solde = props.solde ?? null;
  const pied = useMemo(() => lignesPiedTelephone(colonnes, lignes, devise, solde), [colonnes, lignes, devise, solde]);
  // Measured with the totals of every loaded record: the shown totals, filtered, are never wider.
  const mesurees = useMemo(() => {
    const tous = lignesPiedTelephone(colonnes, props.enregistrements, devise, solde);
    return colonnes.map((c, i) => ({
      cle: c.champ.cle, champ: c.champ, premiere: i === 0, entete: c.libelleCourt,
      autres: tous && i > 0 ? tous.map((l) => l[i]) : undefined,
    }));
  }, [colonnes, props.enregistrements, devise, solde]);
  const { cadre, largeurs } = useLargeurs(mesurees, props.enregistrements, devise, () => GABARIT, CASE + ACTIONS, 64);
  const nbColonnes = colonnes.length + 2;
  return (
    <div class="tavrim-tableau-cadre tavrim-liste-cadre" ref={cadre}>
      <table class="tavrim-tableau tavrim-liste tavrim-liste-telephone">
        <colgroup>
          <col style={{ width: `${CASE}px` }} />
          {largeurs.map((l, i) => <col key={colonnes[i].champ.cle} style={l === null ? undefined : { width: `${l}px` }} />)}
          <col style={{ width: `${ACTIONS}px` }} />
        </colgroup>
        <thead>
          <tr>
            <CaseTout selection={selection} />
            {colonnes.map((c) => {
              const cle = c.champ.cle;
              const marque = tri.colonne === cle ? (tri.sens === 'asc' ? ' ▲' : ' ▼') : '';
              return (
                <th
                  key={cle}
                  class={['tavrim-triable', CLASSES_ALIGNEMENT[c.alignement]].filter(Boolean).join(' ')}
                  title={c.champ.libelle}
                  aria-sort={tri.colonne === cle ? (tri.sens === 'asc' ? 'ascending' : 'descending') : undefined}
                  onClick={() => props.onTrier(cle)}
                >
                  {c.libelleCourt + marque}
                </th>
              );
            })}
            <th class="tavrim-colonne-actions"><span class="tavrim-visuellement-cache">Actions</span></th>
          </tr>
        </thead>
        <CorpsFenetre
          lignes={lignes}
          colonnes={nbColonnes - 1}
          hauteurLigne={49}
          selection={selection}
          cellules={(enr) => (
            <>
              {colonnes.map((c, i) => (
                <td key={c.champ.cle} class={['tavrim-cellule-ouvrir', CLASSES_ALIGNEMENT[c.alignement]].filter(Boolean).join(' ')}
                  title={titreCellule(c.champ, enr[c.champ.cle], devise)} onClick={() => props.onOuvrir(enr)}>
                  <ContenuCellule champ={c.champ} enr={enr} cle={c.champ.cle} devise={devise} premiere={i === 0} court finVisible />
                </td>
              ))}
              <td class="tavrim-colonne-actions">
                <button type="button" class="tavrim-bouton tavrim-bouton-petit" aria-label="Actions de la ligne" onClick={() => props.onActions(enr)}>⋮</button>
              </td>
            </>
          )}
        />
        {pied && (
          <tfoot>
            {pied.map((totaux, n) => (
              <tr key={n} class="tavrim-ligne-total">
                <td />
                {totaux.map((texte, i) => (
                  <td key={colonnes[i].champ.cle} class={CLASSES_ALIGNEMENT[colonnes[i].alignement]}>{texte}</td>
                ))}
                <td />
              </tr>
            ))}
          </tfoot>
        )}
      </table>
    </div>
  );
}
