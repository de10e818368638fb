import { describe, expect, it } from 'vitest';
import { grilleMois, decaler } from './calendrier';
import {
  MESSAGE_ANNEE, MESSAGE_DATE_OBLIGATOIRE, MESSAGE_FORMAT_DATE, MESSAGE_JOUR, MESSAGE_MOIS,
  dateDuJour, isoVersDate, masquerDate, verifierDate, verifierPendantSaisie,
} from './date';
import { afficherNombre, erreurNombre, lireNombre, lireSaisieNombre, positionSansEspaces } from './nombre';

describe('date checks', () => {
  it.each([
    ['20/11/2026', '2026-11-20'],
    [' 29/02/2028 ', '2028-02-29'],
    ['29/02/2027', "La date 29/02/2027 n'existe pas dans le calendrier."],
    ['31/02/2026', "La date 31/02/2026 n'existe pas dans le calendrier."],
    ['31/04/2026', "La date 31/04/2026 n'existe pas dans le calendrier."],
    ['00/01/2026', "La date 00/01/2026 n'existe pas dans le calendrier."],
    ['15/13/2026', MESSAGE_MOIS],
    ['15/00/2026', MESSAGE_MOIS],
    ['15/01/1899', MESSAGE_ANNEE],
    ['15/01/2101', MESSAGE_ANNEE],
    ['2026-01-15', MESSAGE_FORMAT_DATE],
    ['1/1/2026', MESSAGE_FORMAT_DATE],
    ['', MESSAGE_FORMAT_DATE],
  ])('check %j → %s', (texte, attendu) => {
    const r = verifierDate(texte);
    expect(r.valide ? r.iso : r.erreur).toBe(attendu);
  });

  it.each([
    ['', true, MESSAGE_DATE_OBLIGATOIRE],
    ['  ', false, ''],
    ['3', true, ''],
    ['32', true, MESSAGE_JOUR],
    ['00', true, MESSAGE_JOUR],
    ['15/13', true, MESSAGE_MOIS],
    ['20/11/20', true, ''],
    ['31/02/2026', false, "La date 31/02/2026 n'existe pas dans le calendrier."],
    ['20/11/2026', true, ''],
  ])('while typing %j (required %s) → %j', (texte, obligatoire, attendu) => {
    const r = verifierPendantSaisie(texte, obligatoire);
    expect(r.valide ? '' : r.erreur).toBe(attendu);
  });

  it.each([
    ['2011', '20/11'],
    ['20112026', '20/11/2026'],
    ['2', '2'],
    ['20', '20'],
    ['201', '20/1'],
    ['20/11/2', '20/11/2'],
    ['201120261234', '20/11/2026'],
    ['2026-01-15', '15/01/2026'],
    [' 2026-01-15T10:00', '15/01/2026'],
    ['ab', ''],
  ])('mask %j → %j', (saisie, attendu) => expect(masquerDate(saisie)).toBe(attendu));

  it('converts ISO dates and writes today', () => {
    expect(isoVersDate('2026-03-01')).toBe('01/03/2026');
    expect(isoVersDate('n/a')).toBe('n/a');
    expect(dateDuJour(new Date(2026, 0, 5))).toBe('05/01/2026');
  });
});

describe('calendar grid', () => {
  it('starts March 2026 (first day a Sunday) after six empty cells, Monday first', () => {
    const g = grilleMois(2026, 3);
    expect(g.slice(0, 7)).toEqual([null, null, null, null, null, null, 1]);
    expect(g.filter((c) => c !== null)).toHaveLength(31);
    expect(grilleMois(2026, 6)[0]).toBe(1); // 1 June 2026 is a Monday
    expect(grilleMois(2028, 2).filter((c) => c !== null)).toHaveLength(29);
  });
  it.each([[1925, -10, 1920], [1930, -10, 1920], [2045, 10, 2050], [2000, 10, 2010]])(
    '%i %+i → %i', (a, d, attendu) => expect(decaler(a, d)).toBe(attendu));
});

describe('numbers', () => {
  it.each([
    [25000, false, '25 000'],
    [25000, true, '25000'],
    ['1250000', false, '1 250 000'],
    [-1500, false, '-1 500'],
    [12.9, false, '12'],
    // A refused entry is kept as typed: showing "12" would hide the mistake.
    ['12,5', false, '12,5'],
    ['12abc', false, '12abc'],
    ['1 250', false, '1 250'],
    ['abc', false, 'abc'],
    ['', false, ''],
    [undefined, false, ''],
    [0, false, '0'],
  ])('display %j (focused %s) → %j', (v, f, attendu) => expect(afficherNombre(v, f)).toBe(attendu));

  // What the user typed or pasted, and what the field stores: never a number the user did not mean.
  it.each([
    ['1 250 000', false, 1250000],
    ['1\u00a0250\u202f000', false, 1250000],
    ['1 250 000 FCFA', false, 1250000],
    ['1\u202f250\u202f000\u00a0FCFA', false, 1250000],
    ['2 500 F CFA', false, 2500],
    ['FCFA 500', false, 500],
    ['45000 XAF', false, 45000],
    ['1.250.000', false, 1250000],
    ['1,5', false, ''],
    ['1.5', false, ''],
    ['12,5', false, ''],
    ['1,5', true, 1.5],
    ['1.5', true, 1.5],
    ['-40', false, -40],
    ['\u22121 500', false, -1500],
    ['- 1 500 FCFA', false, -1500],
    ['-', false, ''],
    ['-.', true, ''],
    ['', false, ''],
    ['   ', false, ''],
    ['0', false, 0],
    ['abc', false, ''],
    ['4-0', false, ''],
    ['1e5', false, ''],
    ['12abc3', false, ''],
  ])('read %j (decimals %s) → %j', (t, d, attendu) => expect(lireNombre(t, d)).toBe(attendu));

  it.each([
    ['1,5', 'decimale'],
    ['1.5', 'decimale'],
    ['1,500', 'decimale'],
    ['12abc3', 'illisible'],
    ['1e5', 'illisible'],
  ])('%j in a whole-number field is refused (%s), never read as another number', (t, motif) => {
    expect(lireSaisieNombre(t, false)).toMatchObject({ motif, erreur: expect.stringContaining(`« ${t} »`) });
  });

  it.each([
    ['1,5', 'Le champ « Quantité stock » attend un nombre entier, sans virgule ni point (« 1,5 »).'],
    ['12abc', 'Le champ « Quantité stock » n\'accepte que des chiffres (« 12abc »).'],
    [2.5, 'Le champ « Quantité stock » attend un nombre entier, sans virgule ni point.'],
    [15, undefined],
    ['1 250', undefined],
    ['', undefined],
  ])('the form checks %j', (v, attendu) => expect(erreurNombre('Quantité stock', v)).toBe(attendu));

  // A click in "1 250 000" puts the caret at the same digit once the spaces are gone.
  it.each([
    ['1 250 000', 0, 0],
    ['1 250 000', 1, 1],
    ['1 250 000', 2, 1],
    ['1 250 000', 5, 4],
    ['1 250 000', 9, 7],
    ['-1 500', 3, 2],
  ])('caret in %j at %i → %i', (t, pos, attendu) => expect(positionSansEspaces(t, pos)).toBe(attendu));
});
