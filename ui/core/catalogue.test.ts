import { describe, expect, it } from 'vitest';
import vecteurs from '../../catalogue/vecteurs.json';
import {
  CATALOGUE, evaluerIndicateurs, num, recalculer, TABLES_MODULES, trouverModule, trouverModuleParTable,
  valeursParDefaut, type Enregistrement,
} from './catalogue';

function module(id: string) {
  const m = trouverModule(id);
  if (!m) throw new Error(id);
  return m;
}

describe('catalogue', () => {
  it('holds the five modules in order, found by id and by table', () => {
    expect(CATALOGUE.map((m) => m.id)).toEqual(['module1', 'module2', 'module3', 'module4', 'module5']);
    expect([...TABLES_MODULES]).toEqual(['provisions_stocks', 'menus_repas', 'taches_menage', 'personnel_maison', 'budget_foyer']);
    expect(trouverModuleParTable('budget_foyer')?.id).toBe('module5');
    expect(trouverModuleParTable('journal')).toBeUndefined();
    for (const m of CATALOGUE) expect(m.colonnes).toHaveLength(6);
  });

  it('gives new-record defaults', () => {
    const maintenant = new Date(2026, 10, 24, 12, 0, 0, 321);
    const enr = valeursParDefaut(module('module1'), maintenant);
    expect(enr.code_article).toBe(`ART-2026-${String(maintenant.getTime()).slice(-4)}`);
    expect(enr.date_achat).toBe('24/11/2026');
    expect(enr.categorie).toBe('Céréales & Féculents');
    expect(enr.quantite_stock).toBe('');
  });
});

describe('shared vectors', () => {
  it('reads numbers like the core', () => {
    for (const v of vecteurs.lectureNumerique) expect(num(v.valeur), JSON.stringify(v.valeur)).toBe(v.attendu);
  });

  it('computes the computed fields', () => {
    for (const v of vecteurs.calcules) {
      const enr = recalculer(module(v.module), v.enregistrement as Enregistrement);
      for (const [cle, attendu] of Object.entries(v.attendu)) expect(enr[cle], `${v.nom} ${cle}`).toBe(attendu);
    }
  });

  it('evaluates the indicators', () => {
    for (const v of vecteurs.indicateurs) {
      const valeurs = evaluerIndicateurs(module(v.module), v.enregistrements as Enregistrement[]);
      expect(valeurs.map((x) => x.valeur), v.nom).toEqual(v.attendu);
    }
  });
});
