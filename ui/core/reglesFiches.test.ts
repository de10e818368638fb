import { describe, expect, it } from 'vitest';
import vecteurs from '../../catalogue/vecteurs_regles_fiches.json';
import { appliquerRegles } from './reglesFiches';

describe('record rules, shared with the core', () => {
  it.each(vecteurs.statut_stock)('stock: $nom', ({ fiche, statut }) => {
    expect(appliquerRegles('provisions_stocks', fiche).statut ?? '').toBe(statut);
  });
  it.each(vecteurs.jour_semaine)('day of $date_repas', ({ date_repas, jour }) => {
    const menu = { date_repas, jour_semaine: 'Mercredi' };
    expect(appliquerRegles('menus_repas', menu).jour_semaine).toBe(jour || 'Mercredi');
  });
  it('leaves other tables and the given record alone', () => {
    const fiche = { quantite_stock: 0, statut: 'Disponible', date_repas: '14/12/2026' };
    expect(appliquerRegles('taches_menage', fiche)).toBe(fiche);
    appliquerRegles('provisions_stocks', fiche);
    expect(fiche.statut).toBe('Disponible');
  });
});
