import { describe, expect, it } from 'vitest';
import type { DefinitionChamp } from '../core/catalogue';
import { estChampMontant, texteValeur } from './champs';
import { module } from './test/fixtures';

function champ(cle: string, type: DefinitionChamp['type'], libelle = 'libellé'): DefinitionChamp {
  return { cle, libelle, type, obligatoire: false, court: false };
}

describe('money fields', () => {
  it.each([
    [champ('prix_unitaire', 'montant'), true],
    [champ('valeur_stock', 'calcule'), true],
    [champ('reste_a_payer', 'calcule'), true],
    [champ('recette_jour', 'calcule'), true],
    [champ('solde', 'calcule'), false],
    [champ('quantite', 'entier'), false],
    [champ('montant_note', 'texte'), false],
  ])('%j → %s', (c, attendu) => expect(estChampMontant(c)).toBe(attendu));

  it('formats amounts and leaves the rest as stored', () => {
    const m = module('module4');
    const c = (cle: string) => m.champs.find((x) => x.cle === cle);
    expect(texteValeur(c('montant_total'), 95000, 'FCFA')).toBe('95 000 FCFA');
    expect(texteValeur(c('prix_unitaire'), '', 'FCFA')).toBe('');
    expect(texteValeur(c('quantite'), 3, 'FCFA')).toBe('3');
    expect(texteValeur(undefined, null, 'FCFA')).toBe('');
  });
});
