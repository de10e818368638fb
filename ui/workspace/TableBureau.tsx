// The list as a full table: every list column, sortable headers, badges, row actions.
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import { Icone } from '../lib/icones';
import { ContenuCellule } from './CelluleValeur';
import { estChampMontant, trouverChamp } from './champs';
import type { Tri } from './tri';
import type { SelectionListe } from './selection';
import { CaseTout, CorpsFenetre } from './PiecesTable';

export interface ProprietesTableBureau {
  module: DefinitionModule;
  lignes: Enregistrement[];
  tri: Tri;
  devise: string;
  peutEcrire: boolean;
  selection: SelectionListe;
  onTrier(colonne: string): void;
  onOuvrir(enr: Enregistrement): void;
  onModifier(enr: Enregistrement): void;
}

export function TableBureau(props: ProprietesTableBureau) {
  const { module, lignes, tri, devise, selection } = props;
  const champs = module.colonnes.map((cle) => ({ cle, champ: trouverChamp(module, cle) }));
  const nbColonnes = champs.length + 2;
  return (
    <div class="tavrim-tableau-cadre tavrim-liste-cadre">
      <table class="tavrim-tableau tavrim-liste">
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
                <td key={cle} class={champ && estChampMontant(champ) ? 'tavrim-num' : undefined}>
                  <ContenuCellule champ={champ} enr={enr} cle={cle} devise={devise} premiere={i === 0} />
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
