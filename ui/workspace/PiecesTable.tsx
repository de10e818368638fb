// Pieces both list tables share: the check boxes and the spacer rows of the windowed body.
import type { ComponentChildren } from 'preact';
import type { Enregistrement } from '../core/catalogue';
import type { SelectionListe } from './selection';
import { useFenetre } from './useFenetre';

export function CaseTout({ selection }: { selection: SelectionListe }) {
  return (
    <th class="tavrim-cellule-case">
      <input type="checkbox" aria-label="Tout sélectionner" checked={selection.toutCoche} onChange={selection.basculerTout} />
    </th>
  );
}

function CaseLigne({ selection, id }: { selection: SelectionListe; id: string }) {
  return (
    <td class="tavrim-cellule-case">
      <input type="checkbox" aria-label="Sélectionner" checked={selection.ids.has(id)} onChange={() => selection.basculer(id)} />
    </td>
  );
}

/** Stands for the rows not rendered, so the table keeps its full height. */
function EspaceLignes({ hauteur, colonnes }: { hauteur: number; colonnes: number }) {
  if (hauteur <= 0) return null;
  return (
    <tr class="tavrim-espace-ligne" aria-hidden="true" style={{ height: `${hauteur}px` }}>
      <td colSpan={colonnes} />
    </tr>
  );
}

export interface ProprietesCorpsFenetre {
  lignes: Enregistrement[];
  /** Columns after the check box column. */
  colonnes: number;
  hauteurLigne: number;
  selection: SelectionListe;
  cellules(enr: Enregistrement): ComponentChildren;
}

/** The table body, with only the rows near the screen rendered. */
export function CorpsFenetre(props: ProprietesCorpsFenetre) {
  const { lignes, selection } = props;
  const fenetre = useFenetre(lignes.length, props.hauteurLigne);
  const total = props.colonnes + 1;
  return (
    <tbody ref={fenetre.corps}>
      <EspaceLignes hauteur={fenetre.avant} colonnes={total} />
      {lignes.slice(fenetre.debut, fenetre.fin).map((enr) => {
        const id = String(enr.id);
        return (
          <tr key={id} data-id={id} class={selection.ids.has(id) ? 'tavrim-selectionnee' : undefined}>
            <CaseLigne selection={selection} id={id} />
            {props.cellules(enr)}
          </tr>
        );
      })}
      <EspaceLignes hauteur={fenetre.apres} colonnes={total} />
    </tbody>
  );
}
