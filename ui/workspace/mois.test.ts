import { describe, expect, it } from 'vitest';
import { CATALOGUE } from '../core/catalogue';
import {
  bornesMois, champMois, filtrerParMois, indexMois, joursDuMois, libelleMois, libelleMoisCourt, moisCourant, moisDeDate,
} from './mois';

describe('months of the budget and staff lists', () => {
  it.each([
    [2026, 2, 28, '01/02/2026', '28/02/2026'],
    [2028, 2, 29, '01/02/2028', '29/02/2028'],
    [2100, 2, 28, '01/02/2100', '28/02/2100'],
    [2000, 2, 29, '01/02/2000', '29/02/2000'],
    [2026, 4, 30, '01/04/2026', '30/04/2026'],
    [2026, 12, 31, '01/12/2026', '31/12/2026'],
    [2027, 1, 31, '01/01/2027', '31/01/2027'],
  ])('%i-%i has %i days, from %s to %s', (annee, mois, jours, premier, dernier) => {
    const m = indexMois(annee, mois);
    expect(joursDuMois(m)).toBe(jours);
    expect(bornesMois(m)).toEqual({ premier, dernier });
    expect(moisDeDate(premier)).toBe(m);
    expect(moisDeDate(dernier)).toBe(m);
  });

  it.each([
    ['31/12/2026', 'Décembre 2026'],
    ['01/01/2027', 'Janvier 2027'],
    ['29/02/2028', 'Février 2028'],
    [' 15/08/2026 ', 'Août 2026'],
  ])('%j falls in %s', (date, libelle) => expect(libelleMois(moisDeDate(date)!)).toBe(libelle));

  it.each([
    ['29/02/2026'], ['31/04/2026'], ['00/12/2026'], ['15/13/2026'], ['15/00/2026'], ['2026-12-15'], ['1/12/2026'],
    [''], [null], [20261215], ['aa/bb/cccc'],
  ])('%j belongs to no month', (date) => expect(moisDeDate(date)).toBeNull());

  it('steps across the year end', () => {
    const decembre = indexMois(2026, 12);
    expect(libelleMois(decembre + 1)).toBe('Janvier 2027');
    expect(libelleMois(indexMois(2027, 1) - 1)).toBe('Décembre 2026');
    expect(libelleMois(decembre - 12)).toBe('Décembre 2025');
    expect(libelleMoisCourt(indexMois(2026, 7))).toBe('juil. 2026');
    expect(libelleMoisCourt(indexMois(2026, 5))).toBe('mai 2026');
    expect(moisCourant(new Date(2026, 11, 31, 23, 59))).toBe(decembre);
    expect(moisCourant(new Date(2027, 0, 1, 0, 0))).toBe(decembre + 1);
  });

  it('keeps the records of the month in their order, and all of them for "Tous"', () => {
    const lignes = ['30/11/2026', '01/12/2026', '31/12/2026', '01/01/2027', '', '12/2026'].map((d, i) => ({ i, d }));
    expect(filtrerParMois(lignes, (l) => l.d, indexMois(2026, 12)).map((l) => l.i)).toEqual([1, 2]);
    expect(filtrerParMois(lignes, (l) => l.d, null)).toHaveLength(6);
  });

  it('dates the budget by date_mvt and the staff by date_paie; other modules have no month', () => {
    expect(CATALOGUE.map(champMois)).toEqual([null, null, null, 'date_paie', 'date_mvt']);
  });
});
