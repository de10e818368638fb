import { beforeEach, describe, expect, it } from 'vitest';
import { trouverModule, type DefinitionModule } from '../../core/catalogue';
import { cleBrouillon, ecrireBrouillon, lireBrouillon, supprimerBrouillon } from './brouillon';
import { champsCreationRapide, changerValeur, valeursModification, valeursNouvelles, versionBase } from './etat';
import { aideChamp, cleAffichage, infobulleLibelle, libelleFormulaire, placeholderChamp } from './presentation';
import { validerCreationRapide, validerEnregistrement } from './validation';

const m = (id: string) => trouverModule(id) as DefinitionModule;
const champ = (id: string, cle: string) => m(id).champs.find((c) => c.cle === cle)!;

beforeEach(() => localStorage.clear());

describe('field presentation', () => {
  it.each([
    ['module1', 'prix_unitaire', 'Prix unitaire (FCFA) *', 'Ex. 25 000', 'Chiffres uniquement (espaces auto)'],
    ['module1', 'valeur_stock', 'Valeur stock', 'Saisir valeur stock', 'Calcul automatique en temps réel'],
    ['module4', 'reste_a_payer', 'Solde à payer (FCFA)', 'Saisir solde à payer', 'Calcul automatique en temps réel'],
    ['module2', 'montant_total', 'Budget repas (FCFA)', 'Saisir budget repas', 'Calcul automatique en temps réel'],
    ['module1', 'quantite_stock', 'Quantité stock *', 'Ex. 1', 'Renseigner\u00a0: quantité stock'],
    ['module4', 'telephone', 'Téléphone *', 'Ex. +242 06 123 45 67', 'Renseigner\u00a0: téléphone'],
    ['module1', 'observations', 'Rangement et notes', 'Précisions ou notes (facultatif)', 'Notes facultatives'],
    ['module1', 'categorie', 'Rayon / Famille *', 'Saisir rayon / famille', 'Choisir une option'],
    ['module1', 'designation', 'Produit / Denrée *', 'Saisir produit / denrée', 'Renseigner\u00a0: produit / denrée'],
  ])('%s.%s', (id, cle, libelle, placeholder, aide) => {
    const c = champ(id, cle);
    expect([libelleFormulaire(c, 'FCFA'), placeholderChamp(c), aideChamp(c)]).toEqual([libelle, placeholder, aide]);
  });
  it('tooltips and display keys', () => {
    expect(infobulleLibelle(champ('module1', 'statut'))).toBe('État du stock — Choisir une option');
    expect(libelleFormulaire(champ('module5', 'montant_mvt'), 'CDF')).toBe('Montant (CDF) *');
    expect(cleAffichage({ id: 'x1', designation: '  Riz  ' })).toBe('Riz');
    expect(cleAffichage({ id: 'x1', designation: ' ', nom_complet: 'Awa' })).toBe('Awa');
    expect(cleAffichage({ id: 'men-1' })).toBe('men-1');
  });
});

describe('validation', () => {
  const base = () => valeursNouvelles(m('module1'), false, new Date(2026, 2, 1));
  it('gives one error per field, in order of checks', () => {
    const erreurs = validerEnregistrement(m('module1'), {
      ...base(), designation: ' ', quantite_stock: -2, seuil_alerte: 0, prix_unitaire: '', lieu_achat: 'Marché Total',
      date_achat: '31/02/2026', date_peremption: '',
    });
    expect(erreurs).toEqual({
      designation: 'Le champ « Produit / Denrée » est obligatoire.',
      quantite_stock: 'Le champ « Quantité stock » ne peut pas être négatif.',
      prix_unitaire: 'Le champ « Prix unitaire » est obligatoire.',
      date_achat: "La date 31/02/2026 n'existe pas dans le calendrier.",
    });
  });
  it('accepts zero and a complete record', () => {
    expect(validerEnregistrement(m('module1'), {
      ...base(), designation: 'Riz', quantite_stock: 0, seuil_alerte: 0, prix_unitaire: 0, lieu_achat: 'Total',
    })).toEqual({});
  });
  it('quick creation stops at the first fault and computes', () => {
    const v = { ...valeursNouvelles(m('module1'), false), designation: 'Riz' , quantite_stock: 2, seuil_alerte: 1 };
    expect(validerCreationRapide(m('module1'), v)).toEqual({ ok: false, message: 'Le champ « Prix unitaire » est obligatoire.' });
    expect(validerCreationRapide(m('module1'), { ...v, prix_unitaire: 1000, lieu_achat: 'Total', date_achat: '32/01/2026' }))
      .toEqual({ ok: false, message: 'Dernier achat\u00a0: La date 32/01/2026 n\'existe pas dans le calendrier.' });
    const r = validerCreationRapide(m('module1'), { ...v, prix_unitaire: 1000, lieu_achat: 'Total' });
    expect(r.ok && r.donnees.valeur_stock).toBe(2000);
    expect(validerCreationRapide(m('module1'), { ...v, prix_unitaire: -5, lieu_achat: 'Total' }))
      .toEqual({ ok: false, message: 'Le champ « Prix unitaire » ne peut pas être négatif.' });
  });
  it('quick creation of a provision shows every required field that has no default', () => {
    expect(champsCreationRapide('provisions_stocks').map((c) => c.cle)).toEqual([
      'code_article', 'designation', 'categorie', 'unite', 'quantite_stock', 'seuil_alerte', 'prix_unitaire', 'lieu_achat',
    ]);
  });
});

describe('opening, changes and drafts', () => {
  it('fills a new provision with defaults and auto code', () => {
    const v = valeursNouvelles(m('module1'), false, new Date(2026, 10, 24));
    expect(v).toMatchObject({
      code_article: expect.stringMatching(/^ART-2026-\d{4}$/), date_achat: '24/11/2026', date_peremption: '',
      categorie: 'Céréales & Féculents', unite: 'Sac', statut: 'Disponible', designation: '', quantite_stock: '', observations: '',
    });
  });
  it('takes draft values where present, per mode, and ignores an unreadable draft', () => {
    ecrireBrouillon('module1', false, { code_article: 'ART-2026-0001', designation: 'Riz', quantite_stock: '' });
    expect(cleBrouillon('module1', true)).toBe('tavrim-draft-module1-form');
    expect(localStorage.getItem('tavrim-draft-module1-op')).toContain('Riz');
    const v = valeursNouvelles(m('module1'), false);
    expect([v.code_article, v.designation, v.unite]).toEqual(['ART-2026-0001', 'Riz', 'Sac']);
    expect(valeursNouvelles(m('module1'), true).designation).toBe('');
    localStorage.setItem('tavrim-draft-module1-op', '{oops');
    expect(lireBrouillon('module1', false)).toBeNull();
    supprimerBrouillon('module1', false);
    expect(localStorage.getItem('tavrim-draft-module1-op')).toBeNull();
  });
  it('carries only fields and id when changing a record', () => {
    const enr = { id: 'a1', designation: 'Riz', op_uuid: 'u', version_enregistrement: 4, est_exemple: true };
    const v = valeursModification(m('module1'), enr);
    expect(v.id).toBe('a1');
    expect(v.designation).toBe('Riz');
    expect(v.prix_unitaire).toBe('');
    expect('op_uuid' in v || 'est_exemple' in v).toBe(false);
    expect([versionBase(enr), versionBase({})]).toEqual([4, 1]);
  });
  it.each([
    ['Riz parfumé', 1500],
    [' Riz parfumé ', 1500],
    ['Riz', undefined],
    ['Huile', undefined], // no price stored: nothing copied
  ])('reference %j copies price %j', (texte, prix) => {
    const refs = { provisions_stocks: [{ id: 'p1', designation: 'Riz parfumé', prix_unitaire: '1500' }, { id: 'p2', designation: 'Huile', prix_unitaire: '' }] };
    const v = changerValeur(m('module2'), { prix_unitaire: undefined }, 'code_article', texte, refs);
    expect(v.code_article).toBe(texte);
    expect(v.prix_unitaire).toBe(prix);
  });
});

describe('record rules as the form applies them', () => {
  const sansRefs = {};
  it("a menu's day follows its date, the new form's default date included", () => {
    const menus = m('module2');
    let v = valeursNouvelles(menus, false, new Date(2026, 11, 20, 10));
    expect([v.date_repas, v.jour_semaine]).toEqual(['20/12/2026', 'Dimanche']);
    v = changerValeur(menus, v, 'date_repas', '31/12/2026', sansRefs);
    expect(v.jour_semaine).toBe('Jeudi');
    v = changerValeur(menus, v, 'date_repas', '01/0', sansRefs);
    expect(v.jour_semaine).toBe('Jeudi');
    v = changerValeur(menus, v, 'jour_semaine', 'Lundi', sansRefs);
    expect(v.jour_semaine).toBe('Lundi');
    v = changerValeur(menus, v, 'date_repas', '01/01/2027', sansRefs);
    expect(v.jour_semaine).toBe('Vendredi');
    v = changerValeur(menus, v, 'jour_semaine', 'Lundi', sansRefs);
    expect(v.jour_semaine).toBe('Vendredi');
    expect(valeursModification(menus, { id: 'x', date_repas: '14/12/2026', jour_semaine: 'Samedi' }).jour_semaine).toBe('Lundi');
  });
  it("a provision's status follows its quantity unless the user chose another", () => {
    const provisions = m('module1');
    let v = valeursNouvelles(provisions, false, new Date(2026, 11, 20));
    expect(v.statut).toBe('Disponible');
    v = changerValeur(provisions, v, 'seuil_alerte', 2, sansRefs);
    v = changerValeur(provisions, v, 'quantite_stock', 0, sansRefs);
    expect(v.statut).toBe('Épuisé');
    v = changerValeur(provisions, v, 'quantite_stock', 2, sansRefs);
    expect(v.statut).toBe('Stock bas');
    v = changerValeur(provisions, v, 'quantite_stock', 3, sansRefs);
    expect(v.statut).toBe('Disponible');
    v = changerValeur(provisions, v, 'statut', 'À racheter', sansRefs);
    v = changerValeur(provisions, v, 'quantite_stock', 0, sansRefs);
    expect(v.statut).toBe('À racheter');
  });
});
