import { describe, expect, it } from 'vitest';
import { trouverChamp } from './champs';
import { ajusterLargeurs, largeursColonnes, type GabaritTableau, type Mesure } from './largeurs';
import { module } from './test/fixtures';

// 10 px a character (5 in the sample badge's small font): widths read as character counts.
const mesurer: Mesure = (texte, police) => texte.length * (police === 'exemple' ? 5 : 10);
const GABARIT: GabaritTableau = {
  marge: 20, marqueTri: ' [Z-A]', exemple: 'EXEMPLE', margeExemple: 10, margeBadge: 18, plafond: 320,
};

const provisions = module('module1');
const colonnes = provisions.colonnes.map((cle, i) => {
  const champ = trouverChamp(provisions, cle);
  return { cle, champ, premiere: i === 0, entete: champ?.libelle ?? cle };
});

describe('column widths', () => {
  const enregistrements = [
    { id: 'a', code_article: 'DML-STK-001', designation: 'Riz', categorie: 'Céréales & Féculents', quantite_stock: 2, valeur_stock: 15_000_000, statut: 'Disponible' },
    { id: 'b', code_article: 'DML-STK-0002', designation: 'Huile de palme rouge', quantite_stock: 120, valeur_stock: 900, statut: 'Stock bas', est_exemple: true },
  ];
  const [code, designation, categorie, quantite, valeur, statut] = largeursColonnes(colonnes, enregistrements, 'FCFA', mesurer, GABARIT);

  it('fits codes, quantities, amounts and statuses whole; text and lists take the rest', () => {
    // The longest code behind the "EXEMPLE" badge, which some record carries.
    expect(code).toBe(12 * 10 + (7 * 5 + 10) + 20);
    expect(designation).toBeNull();
    expect(categorie).toBeNull();
    // "15 000 000 FCFA", whatever the order of the records.
    expect(valeur).toBe(15 * 10 + 20);
    // A quantity of three digits is narrower than its header's longest word.
    expect(quantite).toBe('Quantité'.length * 10 + 20);
    expect(statut).toBe('Disponible'.length * 10 + 18 + 20);
  });

  it('leaves the badge out when no record is a sample, and caps what would be absurdly wide', () => {
    const reels = enregistrements.map((e) => ({ ...e, est_exemple: false }));
    expect(largeursColonnes(colonnes, reels, 'FCFA', mesurer, GABARIT)[0]).toBe(12 * 10 + 20);
    const long = [{ id: 'c', code_article: 'X'.repeat(80) }];
    expect(largeursColonnes(colonnes, long, 'FCFA', mesurer, GABARIT)[0]).toBe(320 + 20);
  });

  it('shrinks whole-fit columns in proportion only when text columns would get less than their minimum', () => {
    expect(ajusterLargeurs([100, null, 200], 500, 120)).toEqual([100, null, 200]);
    expect(ajusterLargeurs([100, null, 200], 360, 120)).toEqual([80, null, 160]);
    expect(ajusterLargeurs([100, 300], 200, 64)).toEqual([50, 150]);
  });
});

describe('headers and phone cells', () => {
  const enr = [{ id: 'a', code_agent: 'P-1', date_paie: '30/11/2026', montant_total: 3415000 }];
  const personnel = module('module4');
  const cols = ['code_agent', 'date_paie', 'montant_total'].map((cle, i) => ({
    cle, champ: trouverChamp(personnel, cle), premiere: i === 0, entete: trouverChamp(personnel, cle)!.libelle,
  }));
  it.each<[string, Partial<GabaritTableau>, (number | null)[]]>([
    // a header may wrap between its words: "Date paie [Z-A]" needs only "[Z-A]" or "paie"
    ['wrapping headers', {}, [70, 120, 160]],
    // a desktop header stays on one line: the whole "Date paie [Z-A]"
    ['one-line headers', { enteteEntiere: true }, [180, 170, 180]],
    // a phone cell wraps before the currency and shows the short date
    ['phone cells', { parMots: true, texte: (c, v, d) => (c?.type === 'date' ? '30/11/26' : c?.type === 'calcule' ? `3\u202f415\u202f000 ${d}` : String(v)) }, [70, 100, 110]],
  ])('%s', (_nom, options, attendu) => {
    expect(largeursColonnes(cols, enr, 'FCFA', mesurer, { ...GABARIT, ...options })).toEqual(attendu);
  });
});

