import { describe, expect, it } from 'vitest';
import { formaterMontant, paysParCode, structureDepuis } from './montant';
import { avecPays } from '../app/parametres/profil';

describe('amount format', () => {
  it.each([
    [1234567, 'FCFA', '1 234 567 FCFA'],
    [-1500, 'FCFA', '-1 500 FCFA'],
    [0, 'CDF', '0 CDF'],
    [999.5, 'FCFA', '1 000 FCFA'],
    [-2.5, 'FCFA', '-2 FCFA'],
    ['4500', 'FCFA', '4 500 FCFA'],
    ['abc', 'FCFA', '0 FCFA'],
    [null, 'FCFA', '0 FCFA'],
    [Number.NaN, 'FCFA', '0 FCFA'],
    [2.5, 'FCFA', '3 FCFA'],
    ['', 'FCFA', '0 FCFA'],
    [45000, 'CDF', '45 000 CDF'],
    [-1234567.5, 'CDF', '-1 234 567 CDF'],
    [100, 'FCFA', '100 FCFA'],
    [1000, 'FCFA', '1 000 FCFA'],
  ])('%j %s → %s', (v, devise, attendu) => expect(formaterMontant(v, devise)).toBe(attendu));
});

describe('countries and profile', () => {
  it('falls back to the third country and overlays stored values', () => {
    expect(paysParCode('XX').nom).toBe('République du Congo');
    expect(paysParCode('CD').deviseAffichee).toBe('CDF');
    expect(structureDepuis({ nomOrganisme: 'Famille Mbemba' }).villeSignature).toBe('Brazzaville');
    expect(structureDepuis('pas un objet').nomOrganisme).toBe('Mon Entreprise');
  });

  it('choosing a country sets its currency and rewrites the mentions', () => {
    const rdc = avecPays(structureDepuis({ nomOrganisme: 'Famille Ilunga' }), 'CD');
    expect([rdc.paysCode, rdc.devise, rdc.mentionsDroite]).toEqual(['CD', 'CDF', 'République démocratique du Congo\nDevise\u00a0: CDF (CDF)']);
    expect(avecPays(rdc, 'SN').mentionsDroite).toBe('Sénégal\nDevise\u00a0: FCFA (XOF)');
    expect(rdc.nomOrganisme).toBe('Famille Ilunga');
  });
});
