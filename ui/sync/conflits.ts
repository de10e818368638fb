// The pending conflicts of the principal and what the conflict dialog shows of one of them.
import regles from '../../catalogue/regles.json';
import { CATALOGUE, type Enregistrement } from '../core/catalogue';
import { formaterMontant } from '../lib/montant';
import { estChampMontant } from '../workspace/champs';

export interface EntreeConflit {
  table: string;
  id: string;
  local: Enregistrement;
  distant: Enregistrement;
  source: 'paquet' | 'wifi';
}

/** Never compared nor shown. */
export const CHAMPS_SYSTEME = new Set(regles.champs_systeme);

export function titreConflits(n: number): string {
  return `Conflit de synchronisation (${n} restant${n > 1 ? 's' : ''})`;
}

export function nomModuleDeTable(table: string): string {
  return CATALOGUE.find((m) => m.table === table)?.nom ?? table;
}

export function libelleSource(source: EntreeConflit['source']): string {
  return source === 'wifi' ? 'Conflit Wi-Fi (HTTP 409)' : 'Conflit paquet local (.json)';
}

export function versionDe(e: Enregistrement): number {
  const v = (e as Record<string, unknown>).version_enregistrement;
  return typeof v === 'number' ? v : 1;
}

function texteValeur(v: unknown): string {
  if (v === undefined || v === null) return '—';
  if (typeof v === 'object') return JSON.stringify(v);
  return String(v);
}

export interface LigneComparaison {
  cle: string;
  champ: string;
  local: string;
  distant: string;
  differe: boolean;
}

/** One row per member: the local record's in their order, then those only the distant one has. */
/**
 * With the household's currency, amounts read as everywhere else ("1 500 FCFA", not "1500"): the owner
 * compares what the screens show.
 */
export function lignesComparaison(entree: EntreeConflit, devise?: string): LigneComparaison[] {
  const module = CATALOGUE.find((m) => m.table === entree.table);
  const local = entree.local as Record<string, unknown>;
  const distant = entree.distant as Record<string, unknown>;
  const cles = [...Object.keys(local), ...Object.keys(distant).filter((k) => !(k in local))];
  return cles
    .filter((cle) => !CHAMPS_SYSTEME.has(cle))
    .map((cle) => {
      const l = texteValeur(local[cle]);
      const d = texteValeur(distant[cle]);
      const def = module?.champs.find((c) => c.cle === cle);
      const affiche = (v: unknown, texte: string) =>
        devise !== undefined && def && estChampMontant(def) && v !== null && v !== undefined && String(v).trim() !== ''
          ? formaterMontant(v, devise)
          : texte;
      return { cle, champ: def?.libelle ?? cle, local: affiche(local[cle], l), distant: affiche(distant[cle], d), differe: l !== d };
    });
}

export function messageExportPaquet(suppressions: number, sauvegarde: { ok: boolean; message: string }): string {
  return sauvegarde.ok
    ? `Paquet de synchronisation exporté (incluant ${suppressions} suppression(s)). ${sauvegarde.message}`
    : sauvegarde.message;
}
