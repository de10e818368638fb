// The month selector of the budget and staff lists: "Décembre 2026" with previous / next, and "Tous".
// The list opens on the current month; the choice is kept for the life of the page, per module.
import { useCallback, useMemo, useState } from 'preact/hooks';
import type { DefinitionModule } from '../core/catalogue';
import { champMois, filtrerParMois, libelleMois, moisCourant, type IndexMois } from './mois';
import type { EntreeListe } from './liste';
import './argent.css';

const choix = new Map<string, IndexMois | null>();

export interface MoisListe {
  /** The date field that places a record in a month, or null for modules without one. */
  champ: string | null;
  /** The month shown, or null for "Tous". */
  mois: IndexMois | null;
  changer(mois: IndexMois | null): void;
  /** The entries of the month shown, in their order. */
  filtrer(entrees: readonly EntreeListe[]): EntreeListe[];
  /** " — Décembre 2026" after a document title, or nothing for "Tous". */
  suffixe: string;
}

export function useMoisListe(module: DefinitionModule): MoisListe {
  const champ = useMemo(() => champMois(module), [module]);
  const [mois, setMois] = useState<IndexMois | null>(() =>
    champ === null ? null : choix.has(module.id) ? choix.get(module.id)! : moisCourant(),
  );
  const changer = useCallback((m: IndexMois | null) => {
    choix.set(module.id, m);
    setMois(m);
  }, [module.id]);
  const filtrer = useCallback(
    (entrees: readonly EntreeListe[]) =>
      champ === null ? (entrees as EntreeListe[]) : filtrerParMois(entrees, (e) => e.enr[champ], mois),
    [champ, mois],
  );
  return { champ, mois, changer, filtrer, suffixe: mois === null ? '' : ` — ${libelleMois(mois)}` };
}

/** Forgets the remembered months (tests). */
export function oublierMois(): void {
  choix.clear();
}

export function SelecteurMois({ etat }: { etat: MoisListe }) {
  const { mois, changer } = etat;
  const base = mois ?? moisCourant();
  return (
    <div class="tavrim-selecteur-mois" role="group" aria-label="Mois affiché">
      <button type="button" class="tavrim-bouton" aria-label="Mois précédent" title="Mois précédent" onClick={() => changer(base - 1)}>
        ‹
      </button>
      <output class="tavrim-mois-libelle" aria-live="polite">{mois === null ? 'Tous les mois' : libelleMois(mois)}</output>
      <button type="button" class="tavrim-bouton" aria-label="Mois suivant" title="Mois suivant" onClick={() => changer(base + 1)}>
        ›
      </button>
      <button
        type="button"
        class={`tavrim-bouton${mois === null ? ' tavrim-bouton-primaire' : ''}`}
        aria-pressed={mois === null}
        onClick={() => changer(mois === null ? moisCourant() : null)}
      >
        Tous
      </button>
    </div>
  );
}
