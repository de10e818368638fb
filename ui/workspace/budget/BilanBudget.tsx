// The month of the budget at a glance: income, spending paid and still to pay, the net; the spending
// and income per category as a bar chart with its table (the chart's accessible alternative); the net
// of the twelve months up to this one; and the A4 "Bilan du mois".
import { useId, useMemo, useState } from 'preact/hooks';
import type { Enregistrement } from '../../core/catalogue';
import { formaterMontant, type ProfilStructure } from '../../lib/montant';
import { texteErreur } from '../../lib/fichiers';
import { PREFIXE_ERREUR_EXPORT } from '../../documents/types';
import { seulementExemples, estExemple } from '../indicateurs';
import { libelleMois, libelleMoisCourt, moisCourant, type IndexMois } from '../mois';
import { bilanMois, soldeDe, soldes12Mois, type BilanMois, type TotauxCategorie } from './bilan';

const signe = (n: number, devise: string) => `${n > 0 ? '+' : ''}${formaterMontant(n, devise)}`;

/** Records counted: the real ones, or the samples when nothing else is listed (as the key figures). */
export function baseBilan(liste: readonly Enregistrement[]): Enregistrement[] {
  return seulementExemples(liste) ? [...liste] : liste.filter((e) => !estExemple(e));
}

interface Barre {
  categorie: string;
  valeur: number;
  entree: boolean;
}

const HAUTEUR_LIGNE = 38;

/** Hand-written SVG: a label and an amount over each bar, widths in percent so the text never scales. */
function Graphique({ categories, devise }: { categories: TotauxCategorie[]; devise: string }) {
  const barres: Barre[] = [];
  for (const c of categories) {
    const sorties = c.payees + c.aPayer;
    if (sorties > 0) barres.push({ categorie: c.categorie, valeur: sorties, entree: false });
    if (c.entrees > 0) barres.push({ categorie: c.categorie, valeur: c.entrees, entree: true });
  }
  if (barres.length === 0) return null;
  const max = Math.max(...barres.map((b) => b.valeur));
  return (
    <svg height={barres.length * HAUTEUR_LIGNE} aria-hidden="true" focusable="false" data-graphique="postes">
      {barres.map((b, i) => {
        const y = i * HAUTEUR_LIGNE;
        const largeur = Math.max(0.5, (b.valeur / max) * 100);
        return (
          <g key={`${b.categorie}-${b.entree}`}>
            <text x="0" y={y + 13}>{b.categorie}</text>
            <text x="100%" y={y + 13} text-anchor="end">{`${b.entree ? '+' : '-'}${formaterMontant(b.valeur, devise)}`}</text>
            <rect class="tavrim-barre-fond" x="0" y={y + 18} width="100%" height="12" rx="3" />
            <rect class={b.entree ? 'tavrim-barre-entree' : 'tavrim-barre-sortie'} x="0" y={y + 18} width={`${largeur}%`} height="12" rx="3" />
          </g>
        );
      })}
    </svg>
  );
}

function TablePostes({ bilan, devise, legende }: { bilan: BilanMois; devise: string; legende: string }) {
  return (
    <table class="tavrim-table-postes">
      <caption>{legende}</caption>
      <thead>
        <tr>
          <th scope="col">Poste</th>
          <th scope="col" class="tavrim-num">Entrées</th>
          <th scope="col" class="tavrim-num">Dépenses</th>
          <th scope="col" class="tavrim-num">Solde</th>
        </tr>
      </thead>
      <tbody>
        {bilan.categories.map((c) => (
          <tr key={c.categorie}>
            <th scope="row">{c.categorie}</th>
            <td class="tavrim-num">{formaterMontant(c.entrees, devise)}</td>
            <td class="tavrim-num">{formaterMontant(c.payees + c.aPayer, devise)}</td>
            <td class="tavrim-num">{signe(soldeDe(c), devise)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export interface ProprietesBilanBudget {
  /** Every loaded record (the twelve months) and those of the month as the list shows them. */
  enregistrements: readonly Enregistrement[];
  duMois: readonly Enregistrement[];
  mois: IndexMois | null;
  devise: string;
  structure: ProfilStructure;
  telephone: boolean;
  onMois(mois: IndexMois): void;
  informer(texte: string, erreur?: boolean): void;
}

export function BilanBudget(props: ProprietesBilanBudget) {
  const { devise, mois } = props;
  const id = useId();
  const [enCours, setEnCours] = useState(false);
  const bilan = useMemo(() => bilanMois(baseBilan(props.duMois)), [props.duMois]);
  const dernier = mois ?? moisCourant();
  const soldes = useMemo(() => soldes12Mois(baseBilan(props.enregistrements), dernier), [props.enregistrements, dernier]);
  const periode = mois === null ? 'tous les mois' : libelleMois(mois);

  const exporter = async () => {
    if (enCours || mois === null) return;
    setEnCours(true);
    try {
      const { requeteBilanMois, nomFichierBilan } = await import('../../documents/bilan');
      const { exporterPdf } = await import('../../documents/pdf');
      const r = await exporterPdf(requeteBilanMois(bilan, mois, soldes, props.structure), nomFichierBilan(mois));
      props.informer(r.message, !r.ok);
    } catch (e) {
      props.informer(PREFIXE_ERREUR_EXPORT + texteErreur(e), true);
    } finally {
      setEnCours(false);
    }
  };

  return (
    <details
      class="tavrim-carte tavrim-bilan-mois"
      open={!props.telephone}
      aria-label={`Bilan du mois — ${periode}`}
      // The list below moves without a scroll: its windowed rows measure again.
      onToggle={() => window.dispatchEvent(new Event('resize'))}
    >
      <summary>{`Bilan — ${mois === null ? 'Tous les mois' : libelleMois(mois)}`}</summary>
      <dl class="tavrim-bilan-chiffres">
        <div><dt>Entrées</dt><dd>{formaterMontant(bilan.entrees, devise)}</dd></div>
        <div><dt>Dépenses payées</dt><dd>{formaterMontant(bilan.payees, devise)}</dd></div>
        <div><dt>Dépenses à payer</dt><dd>{formaterMontant(bilan.aPayer, devise)}</dd></div>
        <div><dt>Solde</dt><dd>{signe(bilan.solde, devise)}</dd></div>
      </dl>
      {bilan.categories.length > 0 && (
        <figure class="tavrim-graphique" aria-labelledby={`${id}-legende`}>
          <figcaption id={`${id}-legende`}>
            {`Dépenses (rouge) et entrées (vert) par poste — ${periode}. Les mêmes montants figurent dans le tableau ci-dessous.`}
          </figcaption>
          <Graphique categories={bilan.categories} devise={devise} />
          <TablePostes bilan={bilan} devise={devise} legende={`Totaux par poste — ${periode}`} />
        </figure>
      )}
      <h3 class="tavrim-titre-bande">Solde des 12 derniers mois</h3>
      <ol class="tavrim-bande-mois">
        {soldes.map((s) => (
          <li key={s.mois}>
            <button
              type="button"
              class="tavrim-bouton"
              aria-current={s.mois === mois ? 'true' : undefined}
              title={libelleMois(s.mois)}
              onClick={() => props.onMois(s.mois)}
            >
              <span>{libelleMoisCourt(s.mois)}</span>
              <span class="tavrim-visuellement-cache"> : solde </span>
              <span class="tavrim-bande-montant">{signe(s.solde, devise)}</span>
            </button>
          </li>
        ))}
      </ol>
      <div class="tavrim-bilan-actions">
        <button
          type="button"
          class="tavrim-bouton tavrim-bouton-primaire"
          disabled={enCours || mois === null}
          title={mois === null ? 'Choisissez un mois pour son bilan A4' : 'Bilan du mois en PDF A4'}
          onClick={() => void exporter()}
        >
          Bilan du mois
        </button>
      </div>
    </details>
  );
}
