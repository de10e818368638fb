// An in-memory data source for the workspace tests. It hands back whole tables, training records
// included, so that the screen's own training filter is what the tests exercise.
import type { Enregistrement } from '../../core/catalogue';
import { FAIT, reussite, type Resultat, type ResultatSauvegarde, type SourceDonnees } from '../../data/source';
import { calculerAujourdhui, type Aujourdhui } from '../../jour/aujourdhui';

export class SourceMemoire implements SourceDonnees {
  readonly secondaire = false;
  readonly tables: Record<string, Enregistrement[]>;
  readonly tablesIllisibles = new Set<string>();
  readonly suppressions: { table: string; ids: string[]; identifiant: string; formation: boolean }[] = [];
  readonly sauvegardes: { table: string; donnees: Enregistrement; versionBase: number; formation: boolean }[] = [];
  refusSauvegarde: string | null = null;
  refusSuppression: string | null = null;
  private horloge = Date.UTC(2026, 0, 1);

  constructor(tables: Record<string, Enregistrement[]> = {}) {
    this.tables = Object.fromEntries(Object.entries(tables).map(([t, l]) => [t, l.map((e) => ({ ...e }))]));
  }

  /** The day over the tables held, at the source's clock, in the Congo. */
  async aujourdhui(): Promise<Resultat<Aujourdhui>> {
    return reussite(calculerAujourdhui(this.tables, this.horloge, 'CG'));
  }

  async lireTable(table: string): Promise<Resultat<Enregistrement[]>> {
    if (this.tablesIllisibles.has(table)) return { ok: false, message: `table ${table} illisible` };
    return reussite((this.tables[table] ?? []).map((e) => ({ ...e })));
  }

  async enregistrer(
    table: string,
    donnees: Enregistrement,
    versionBase: number,
    _identifiant: string,
    formation: boolean,
  ): Promise<ResultatSauvegarde> {
    this.sauvegardes.push({ table, donnees, versionBase, formation });
    if (this.refusSauvegarde) return { ok: false, message: this.refusSauvegarde };
    this.horloge += 1000;
    const liste = (this.tables[table] ??= []);
    const id = typeof donnees.id === 'string' && donnees.id ? donnees.id : `id-${liste.length + 1}-${this.horloge}`;
    const stocke = {
      ...donnees,
      id,
      version_enregistrement: versionBase + 1,
      modifie_le: new Date(this.horloge).toISOString(),
      est_formation: formation,
    };
    const i = liste.findIndex((e) => e.id === id);
    if (i >= 0) liste[i] = stocke;
    else liste.push(stocke);
    return reussite({ ...stocke });
  }

  async supprimer(table: string, ids: string[], identifiant: string, formation: boolean): Promise<Resultat<void>> {
    this.suppressions.push({ table, ids: [...ids], identifiant, formation });
    if (this.refusSuppression) return { ok: false, message: this.refusSuppression };
    this.tables[table] = (this.tables[table] ?? []).filter((e) => !ids.includes(String(e.id)));
    return FAIT;
  }

  async compter(): Promise<Resultat<Record<string, number>>> {
    return reussite({});
  }
}
