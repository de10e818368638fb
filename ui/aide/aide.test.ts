import { describe, expect, it } from 'vitest';
import { CATALOGUE, type DefinitionChamp, type DefinitionModule } from '../core/catalogue';
import { ongletVoisin } from '../lib/onglets';
import { CARTES_GENERALES, carteModule, libelleOnglet, texteDe } from './aide';

const champ = (libelle: string, obligatoire = false): DefinitionChamp =>
  ({ cle: libelle.toLowerCase(), libelle, type: 'texte', obligatoire, court: false }) as DefinitionChamp;

// A small module of the shape the catalogue holds, changed one property at a time.
const moduleEssai = (changes: Partial<DefinitionModule>): DefinitionModule => ({
  ...CATALOGUE[0],
  nom: 'Jardin et potager',
  nomCourt: '',
  objetCentral: 'Plante',
  champs: ['Espèce', 'Parcelle', 'Semis', 'Arrosage', 'Récolte'].map((l) => champ(l)),
  documents: [],
  ...changes,
});

describe('help generated from the catalogue', () => {
  it('reads the present catalogue: tabs, documents and the required fields of step 2', () => {
    expect(CATALOGUE.map(libelleOnglet)).toEqual(['Provisions', 'Menus', 'Ménage', 'Personnel', 'Budget']);
    expect(CATALOGUE.map((m) => texteDe(carteModule(m).objet))).toEqual([
      'Objet géré\u00a0: Provision foyer · Document associé\u00a0: Liste de courses et réapprovisionnement A4.',
      'Objet géré\u00a0: Menu / Repas · Document associé\u00a0: Planning hebdomadaire des menus A4.',
      'Objet géré\u00a0: Tâche ménagère · Document associé\u00a0: Fiche planning ménage hebdomadaire A4.',
      'Objet géré\u00a0: Personnel de maison · Document associé\u00a0: Reçu de salaire personnel de maison A4.',
      'Objet géré\u00a0: Opération foyer · Document associé\u00a0: Bilan mensuel des dépenses du foyer A4.',
    ]);
    const budget = carteModule(CATALOGUE[4]);
    expect(budget.titre).toBe('Module\u00a0: ' + CATALOGUE[4].nom);
    expect(budget.boutonOuvrir).toBe('Ouvrir ' + CATALOGUE[4].nom);
    expect(budget.etapes[1]).toEqual([
      'Renseignez les champs obligatoires\u00a0: ',
      { gras: 'Réf. facture, Date opération, Sens mouvement, Poste maison, Libellé dépense, Mode paiement, Montant, Statut' },
      '.',
    ]);
    expect(budget.etapes.map(texteDe)).toEqual([
      'Touchez le bouton carré « + » en haut à droite de la liste pour ouvrir le formulaire de création.',
      'Renseignez les champs obligatoires\u00a0: Réf. facture, Date opération, Sens mouvement, Poste maison, Libellé dépense, Mode paiement, Montant, Statut.',
      "Cliquez sur Ouvrir sur n'importe quelle ligne pour consulter la fiche complète, modifier, partager sur WhatsApp, afficher l'Aperçu A4, Imprimer ou Exporter en PDF.",
      'Utilisez Fiche vierge pour imprimer un relevé papier à remplir sur le terrain puis reporter sans doublon, ou CSV pour exporter / importer vos tableaux.',
    ]);
  });

  it.each([
    ['no required field: the first four fields', [], 'Espèce, Parcelle, Semis, Arrosage'],
    ['only the required fields, in their order', [4, 1], 'Parcelle, Récolte'],
  ])('step 2 with %s', (_cas, obligatoires: number[], attendu) => {
    const champs = ['Espèce', 'Parcelle', 'Semis', 'Arrosage', 'Récolte'].map((l, i) => champ(l, obligatoires.includes(i)));
    expect(carteModule(moduleEssai({ champs })).etapes[1][1]).toEqual({ gras: attendu });
  });

  it('names "Document A4" for a module without document entry, the first entry otherwise, and the full name when there is no short one', () => {
    const sans = moduleEssai({});
    expect(carteModule(sans).objet).toEqual(['Objet géré\u00a0: ', { gras: 'Plante' }, ' · Document associé\u00a0: ', { gras: 'Document A4' }, '.']);
    expect(libelleOnglet(sans)).toBe('Jardin et potager');
    const avec = moduleEssai({ documents: CATALOGUE[1].documents });
    expect(carteModule(avec).objet[3]).toEqual({ gras: CATALOGUE[1].documents[0].nom });
  });

  it('has the two general cards with the settings in bold', () => {
    expect(CARTES_GENERALES.map((c) => c.titre)).toEqual(['Travail 100 % hors ligne et données locales', 'Sauvegardes chiffrées et sécurité']);
    expect(CARTES_GENERALES[1].texte[1]).toEqual({ gras: 'Paramètres' });
  });
});

describe('tab list keys', () => {
  const onglets = ['demarrage', 'module1', 'module2'];
  it.each([
    ['demarrage', 'ArrowRight', 'module1'],
    ['module2', 'ArrowRight', 'demarrage'],
    ['demarrage', 'ArrowLeft', 'module2'],
    ['module1', 'ArrowUp', 'demarrage'],
    ['module1', 'ArrowDown', 'module2'],
    ['module2', 'Home', 'demarrage'],
    ['demarrage', 'End', 'module2'],
    ['module1', 'Enter', undefined],
  ])('from %s, %s reaches %s', (courant, touche, attendu) => {
    expect(ongletVoisin(onglets, courant, touche)).toBe(attendu);
  });
});
