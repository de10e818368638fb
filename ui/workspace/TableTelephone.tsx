// The list on a phone: three columns at most, short labels, a "⋮" per row for its actions, and the
// totals of the money column under the list.
import { useMemo } from 'preact/hooks';
import type { Enregistrement } from '../core/catalogue';
import { BadgeExemple, BadgeStatut } from './BadgeStatut';
import { enTexte, texteValeur } from './champs';
import { estExemple } from './indicateurs';
import { useLargeurs, type GabaritTableau } from './largeurs';
import type { ColonneTelephone } from './colonnesTelephone';
import { lignesPiedTelephone, type RegleSolde } from './solde';
import type { SelectionListe } from './selection';
import type { Tri } from './tri';
import { CaseTout, CorpsFenetre } from './PiecesTable';
import { texteTelephone } from './texteTelephone';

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

// Dates, amounts and statuses are never cut: their cells may wrap between words (an amount before its
// currency, a status between its words), so a column needs only its longest word.
const GABARIT: GabaritTableau = {
  marge: 11, marqueTri: ' ▼', exemple: 'EX', margeExemple: 12, exempleAuDessus: true, margeBadge: 18, plafond: 180,
  taillePolice: 13, parMots: true, texte: texteTelephone,
};
/** The code-and-heading column keeps room for at least 14 characters of the heading. */
const MIN_TITRE = 96;
const CASE = 28;
/** Two lines of text (code and heading, an amount and its currency) and the cell's padding. */
const HAUTEUR_LIGNE = 50;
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
      libre: i === 0 && c.titre !== undefined,
    }));
  }, [colonnes, props.enregistrements, devise, solde]);
  const { cadre, largeurs } = useLargeurs(mesurees, props.enregistrements, devise, () => GABARIT, CASE + ACTIONS, MIN_TITRE);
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
          hauteurLigne={HAUTEUR_LIGNE}
          selection={selection}
          cellules={(enr) => (
            <>
              {colonnes.map((c, i) => (
                <td key={c.champ.cle} class={['tavrim-cellule-ouvrir', CLASSES_ALIGNEMENT[c.alignement]].filter(Boolean).join(' ')}
                  title={i === 0 ? titrePremiere(c, enr, devise) : undefined} onClick={() => props.onOuvrir(enr)}>
                  {i === 0 ? <PremiereCellule colonne={c} enr={enr} devise={devise} /> : <CelluleTelephone colonne={c} enr={enr} devise={devise} />}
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

/** The code (cut at its start when it must be: every code of a module shares its prefix) and, under it, what the record is. */
function PremiereCellule({ colonne, enr, devise }: { colonne: ColonneTelephone; enr: Enregistrement; devise: string }) {
  const code = texteValeur(colonne.champ, enr[colonne.champ.cle], devise);
  const titre = colonne.titre ? enTexte(enr[colonne.titre.cle]).trim() : '';
  return (
    <>
      <span class="tavrim-ligne-code">
        {estExemple(enr) && <BadgeExemple court />}
        <span class="tavrim-fin-visible"><bdi>{code}</bdi></span>
      </span>
      {colonne.titre && <span class="tavrim-titre-ligne">{titre || '—'}</span>}
    </>
  );
}

function titrePremiere(colonne: ColonneTelephone, enr: Enregistrement, devise: string): string | undefined {
  const code = texteValeur(colonne.champ, enr[colonne.champ.cle], devise);
  const titre = colonne.titre ? enTexte(enr[colonne.titre.cle]).trim() : '';
  return [code, titre].filter(Boolean).join(' — ') || undefined;
}

/** A date, an amount, a quantity or a status: shown whole, wrapping rather than cut. */
function CelluleTelephone({ colonne, enr, devise }: { colonne: ColonneTelephone; enr: Enregistrement; devise: string }) {
  const valeur = enr[colonne.champ.cle];
  if (colonne.champ.type === 'statut') return <BadgeStatut statut={enTexte(valeur)} enr={enr} />;
  return <span class="tavrim-entier">{texteTelephone(colonne.champ, valeur, devise)}</span>;
}
