import { describe, expect, it } from 'vitest';
import { CATALOGUE, trouverModule } from '../../core/catalogue';
import { dispositionFormulaire, largeurLibelleEm, modeDisposition, pourcentages, profilLargeur } from './disposition';

const BUREAU: Record<string, string> = {
  module1: 'code_article 22, designation 45, categorie 33 / unite 33, quantite_stock 17, seuil_alerte 17, prix_unitaire 33 / valeur_stock 34, date_achat 33, date_peremption 33 / lieu_achat 60, statut 40 / observations 100',
  module2: 'reference_menu 25, date_repas 25, jour_semaine 25, moment_repas 25 / plat_principal 38, accompagnement 25, code_article 25, quantite 12 / prix_unitaire 20, montant_total 20, responsable_cuisine 40, statut 20 / observations 100',
  module3: 'reference_tache 20, date_prevue 20, zone_maison 20, designation 40 / frequence 25, priorite 25, responsable 50 / quantite 33, statut 67 / observations 100',
  module4: 'code_agent 22, nom_complet 45, poste_maison 33 / telephone 25, date_embauche 25, date_paie 25, horaires 25 / quantite 14, prix_unitaire 29, montant_total 29, montant_verse 28 / reste_a_payer 50, statut 50 / observations 100',
  module5: 'reference_mvt 22, date_mvt 22, type_mouvement 22, categorie_foyer 34 / designation 50, mode_paiement 25, montant_mvt 25 / date_echeance 50, statut 50 / observations 100',
};

const PAIRES_TELEPHONE: Record<string, string> = {
  module1: 'categorie + unite, quantite_stock + seuil_alerte, valeur_stock + date_achat',
  module2: 'reference_menu + date_repas, jour_semaine + moment_repas, responsable_cuisine + statut',
  module3: 'reference_tache + date_prevue, frequence + priorite, responsable + quantite',
  module4: 'telephone + date_embauche',
  module5: 'reference_mvt + date_mvt, mode_paiement + montant_mvt, date_echeance + statut',
};

describe('form layout of the catalogue', () => {
  it.each(CATALOGUE.map((m) => [m.id]))('%s: desktop rows and phone pairs', (id) => {
    const module = trouverModule(id)!;
    const bureau = dispositionFormulaire(module.champs, 'bureau', 'FCFA')
      .map((l) => l.map((c) => `${c.champ.cle} ${c.largeur}`).join(', ')).join(' / ');
    expect(bureau).toBe(BUREAU[id]);

    const telephone = dispositionFormulaire(module.champs, 'telephone', 'FCFA');
    const paires = telephone.filter((l) => l.length === 2).map((l) => l.map((c) => c.champ.cle).join(' + ')).join(', ');
    expect(paires).toBe(PAIRES_TELEPHONE[id]);
    expect(telephone.flat().map((c) => c.champ.cle)).toEqual(module.champs.map((c) => c.cle));
    expect(telephone.flat().every((c) => c.largeur === (telephone.find((l) => l.includes(c))!.length === 2 ? 50 : 100))).toBe(true);

    expect(dispositionFormulaire(module.champs, 'moyen', 'FCFA').every((l) => l.length === 1 && l[0].largeur === 100)).toBe(true);
  });

  it('gives the profiles the household fields are known by', () => {
    const profils = Object.fromEntries(CATALOGUE.flatMap((m) => m.champs.map((c) => [`${m.id}.${c.cle}`, profilLargeur(c)])));
    expect(profils['module1.observations']).toBe('pleine_largeur');
    expect(profils['module1.quantite_stock']).toBe('compact');
    expect(profils['module4.nom_complet']).toBe('etendu');
    expect(profils['module1.lieu_achat']).toBe('genereux');
    expect(profils['module3.zone_maison']).toBe('modere');
    expect(profils['module2.code_article']).toBe('modere');
  });
});

describe('row percentages', () => {
  it.each([
    [[40], [100]],
    [[20, 40, 20, 20], [20, 40, 20, 20]],
    [[20, 40, 30], [22, 45, 33]],
    [[30, 20, 20, 10], [38, 25, 25, 12]],
    [[10, 20, 20, 20], [14, 29, 29, 28]],
    [[10, 10], [50, 50]],
    [[10, 100], [10, 90]], // the 10 % floor never leaves a field unreadable
  ])('%j → %j', (poids, attendu) => {
    const parts = pourcentages(poids);
    expect(parts).toEqual(attendu);
    expect(parts.reduce((s, p) => s + p, 0)).toBe(100);
  });
});

describe('phone label estimate and layout mode', () => {
  it('measures labels per character class', () => {
    expect(largeurLibelleEm('Mm')).toBeCloseTo(1.7);
    expect(largeurLibelleEm('Éi-a')).toBeCloseTo(0.68 + 0.32 + 0.42 + 0.56);
    expect(largeurLibelleEm('Marché / Magasin *')).toBeGreaterThan(8.6);
  });
  it.each([[1200, false, 'bureau'], [768, false, 'bureau'], [767, false, 'moyen'], [640, false, 'moyen'], [639, false, 'telephone'], [1200, true, 'telephone']])(
    '%i px, phone %s → %s', (l, t, attendu) => expect(modeDisposition(l, t as boolean)).toBe(attendu));
});
