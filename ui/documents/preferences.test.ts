import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  CLE_DISPOSITIONS,
  CLE_ORIENTATIONS,
  alignementParDefaut,
  avecDensite,
  avecSurchargeCellule,
  avecSurchargeColonne,
  definirOrientation,
  dispositionDe,
  dispositionEffective,
  enregistrerDisposition,
  lireOrientations,
  nombrePersonnalisations,
  reinitialiserDisposition,
  reinitialiserOrientations,
} from './preferences';

beforeEach(() => localStorage.clear());
afterEach(() => vi.unstubAllGlobals());

describe('orientations', () => {
  it('defaults, keeps only exact values, writes the type and the last choice together', () => {
    expect(lireOrientations()).toEqual({
      fiche: 'portrait', liste: 'landscape', vierge: 'landscape', contrat: 'portrait', derniere: 'portrait',
    });
    localStorage.setItem(CLE_ORIENTATIONS, JSON.stringify({ liste: 'horizontal', vierge: 'portrait', fiche: 'landscape' }));
    expect(lireOrientations()).toMatchObject({ liste: 'landscape', vierge: 'portrait', fiche: 'landscape' });
    localStorage.setItem(CLE_ORIENTATIONS, '{pas du json');
    expect(lireOrientations().vierge).toBe('landscape');

    localStorage.removeItem(CLE_ORIENTATIONS);
    definirOrientation('fiche', 'landscape');
    expect(JSON.parse(localStorage.getItem(CLE_ORIENTATIONS)!)).toEqual({
      fiche: 'landscape', liste: 'landscape', vierge: 'landscape', contrat: 'portrait', derniere: 'landscape',
    });
    expect(reinitialiserOrientations().fiche).toBe('portrait');
    expect(localStorage.getItem(CLE_ORIENTATIONS)).toBeNull();
  });

  it('a refused storage gives the defaults and a write that changes nothing, without throwing', () => {
    vi.stubGlobal('localStorage', {
      getItem: () => { throw new Error('refusé'); },
      setItem: () => { throw new Error('plein'); },
      removeItem: () => { throw new Error('refusé'); },
    });
    expect(definirOrientation('liste', 'portrait').liste).toBe('portrait');
    expect(lireOrientations().liste).toBe('landscape');
    expect(reinitialiserOrientations().vierge).toBe('landscape');
    expect(enregistrerDisposition('module1', avecDensite(dispositionDe('module1'), 'compact')).densiteGlobale).toBe('compact');
  });
});

describe('table layout', () => {
  it('normalises on read: invalid properties dropped, empty overrides gone, bad density normal', () => {
    localStorage.setItem(
      CLE_DISPOSITIONS,
      JSON.stringify({
        module1: {
          densiteGlobale: 'serré',
          colonnes: { designation: { h: 'justify' }, statut: { h: 'right', v: 'haut', pad: 'confort' } },
          cellules: { 'a::designation': { v: 'bottom' }, 'b::statut': 7 },
        },
        module2: 'rien',
      }),
    );
    const d = dispositionDe('module1');
    expect(d).toEqual({
      densiteGlobale: 'normal',
      colonnes: { statut: { h: 'right', pad: 'confort' } },
      cellules: { 'a::designation': { v: 'bottom' } },
    });
    expect(nombrePersonnalisations(d)).toBe(2);
    expect(dispositionDe('module2')).toEqual({ densiteGlobale: 'normal', colonnes: {}, cellules: {} });
    localStorage.setItem(CLE_DISPOSITIONS, '[1,2]');
    expect(dispositionDe('module1').colonnes).toEqual({});
  });

  it('column then cell overrides, merged property by property; saving leaves other modules; reset', () => {
    enregistrerDisposition('module2', avecDensite(dispositionDe('module2'), 'confort'));
    let d = avecSurchargeColonne(dispositionDe('module1'), 'valeur_stock', { h: 'center' });
    d = avecSurchargeColonne(d, 'valeur_stock', { v: 'top' });
    d = avecSurchargeCellule(d, 'r1', 'valeur_stock', { h: 'left' });
    d = enregistrerDisposition('module1', avecDensite(d, 'compact'));
    expect(nombrePersonnalisations(d)).toBe(3);
    const eff = (ligne: string) => dispositionEffective(dispositionDe('module1'), ligne, 'valeur_stock', 'calcule');
    expect(eff('__header__')).toEqual({ h: 'center', v: 'top', pad: 'compact' });
    expect(eff('r2')).toEqual({ h: 'center', v: 'top', pad: 'compact' });
    expect(eff('r1')).toEqual({ h: 'left', v: 'top', pad: 'compact' });
    expect(dispositionDe('module2').densiteGlobale).toBe('confort');
    expect(nombrePersonnalisations(reinitialiserDisposition('module1'))).toBe(0);
    expect(dispositionDe('module2').densiteGlobale).toBe('confort');
  });

  it.each([
    ['date_achat', 'date', 'center'],
    ['statut', 'statut', 'center'],
    ['reference_menu', 'texte', 'center'],
    ['id', 'texte', 'center'],
    ['id-externe', 'texte', 'center'],
    ['idee', 'texte', 'left'],
    ['id_x', 'texte', 'left'],
    ['Code_Agent', 'texte', 'center'],
    ['etat_piece', 'select', 'center'],
    ['quantite_stock', 'entier', 'right'],
    ['valeur_stock', 'calcule', 'right'],
    ['nb_jours', 'calcule', 'right'],
    ['nb_jours', 'texte', 'left'],
    ['salaire_base', 'texte', 'right'],
    ['designation', 'texte', 'left'],
  ])('default alignment of %s (%s) is %s', (cle, type, attendu) => {
    expect(alignementParDefaut(cle, type)).toBe(attendu);
  });
});
