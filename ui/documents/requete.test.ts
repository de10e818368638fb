import { describe, expect, it } from 'vitest';
import { trouverModule, type DefinitionModule } from '../core/catalogue';
import { structureParDefaut } from '../lib/montant';
import { avecSurchargeCellule, avecSurchargeColonne, dispositionParDefaut } from './preferences';
import { assemblerRequete, colonnesListe, nomFichierVierge, requeteVierge, type OptionsAssemblage } from './requete';

const provisions = trouverModule('module1')!;
const personnel = trouverModule('module4')!;
const menage = trouverModule('module3')!;
const structure = structureParDefaut();
const maintenant = new Date(2026, 10, 4, 10, 0);

const article = {
  id: 'abcdef0123456789',
  code_article: 'ART-1',
  designation: '  Riz parfumé ',
  quantite_stock: 4,
  prix_unitaire: 12500,
  valeur_stock: 50000,
  statut: 'Disponible',
  observations: '',
};

const options = (o: Partial<OptionsAssemblage>): OptionsAssemblage => ({
  module: provisions,
  structure,
  enregistrements: [article],
  titre: 'Article',
  orientation: 'portrait',
  type: 'fiche',
  maintenant,
  ...o,
});

describe('record sheet', () => {
  it('13 fields give 13 portrait rows and 7 landscape rows with the last right-hand pair empty', () => {
    expect(provisions.champs).toHaveLength(13);
    const p = assemblerRequete(options({}));
    expect(p.entetes).toEqual(['Rubrique', 'Information enregistrée']);
    expect(p.lignes).toHaveLength(13);
    expect(p.largeursColonnes).toEqual(['34%', '66%']);
    expect(p.lignes[1]).toEqual([provisions.champs[1].libelle, 'Riz parfumé']);
    expect(p.lignes.find((l) => l[0] === provisions.champs[6].libelle)![1]).toBe('12 500 FCFA');
    expect(p.lignes.at(-1)![1]).toBe('—');
    expect(p).toMatchObject({ reference: 'ART-1', dateDocument: '04/11/2026', signable: true, orientation: 'portrait' });
    expect(p.alignementsCellules).toBeUndefined();

    const l = assemblerRequete(options({ orientation: 'landscape' }));
    expect(l.entetes).toEqual(['Rubrique', 'Information', 'Rubrique', 'Information']);
    expect(l.lignes).toHaveLength(7);
    expect(l.lignes[0]).toEqual([p.lignes[0][0], p.lignes[0][1], p.lignes[7][0], p.lignes[7][1]]);
    expect(l.lignes[6].slice(2)).toEqual(['', '']);
    expect(l.alignements).toEqual(['left', 'left', 'left', 'left']);
  });

  it('falls back on the first 8 characters of the id, and becomes a list for several records', () => {
    expect(assemblerRequete(options({ enregistrements: [{ ...article, code_article: ' ' }] })).reference).toBe('abcdef01');
    expect(assemblerRequete(options({ enregistrements: [article, article] })).entetes[0]).toBe(provisions.champs[0].libelle);
  });
});

describe('list document', () => {
  const agent = (id: string, total: unknown, reste: unknown) => ({
    id, code_agent: `AG-${id}`, nom_complet: 'Awa', montant_total: total, reste_a_payer: reste, observations: 'x',
  });

  it('one record: no totals, its reference; two records: "TOTAL (n)" and the column sums', () => {
    const un = assemblerRequete(options({ module: personnel, type: 'liste', enregistrements: [agent('x1', 1000, 0)] }));
    expect(un.ligneTotaux).toBeUndefined();
    expect(un.reference).toBe('AG-x1');
    const deux = assemblerRequete(
      options({ module: personnel, type: 'liste', enregistrements: [agent('x1', 1000, 'abc'), agent('x2', '2500.4', 300)] }),
    );
    expect(deux.reference).toBeUndefined();
    expect(deux.lignes[1][4]).toBe('2 500 FCFA');
    expect(deux.ligneTotaux).toEqual(['TOTAL (2)', '', '', '', '3 500 FCFA', '300 FCFA']);
  });

  it('no amount column, no totals', () => {
    const r = assemblerRequete(
      options({ module: menage, type: 'liste', enregistrements: [{ id: 'a' }, { id: 'b' }] }),
    );
    expect(r.ligneTotaux).toBeUndefined();
  });

  it('landscape appends further fields that are not long texts, up to nine; portrait keeps six', () => {
    expect(colonnesListe(provisions, 'landscape')).toEqual([
      ...provisions.colonnes, 'unite', 'seuil_alerte', 'prix_unitaire',
    ]);
    expect(colonnesListe(provisions, 'portrait')).toEqual(provisions.colonnes);
    const court: DefinitionModule = { ...menage, colonnes: ['designation'], champs: menage.champs.slice(-4) };
    // Only four fields, the long text skipped.
    expect(colonnesListe(court, 'landscape')).toEqual(['designation', 'responsable', 'quantite', 'statut']);
    const r = assemblerRequete(options({ type: 'liste', orientation: 'landscape', enregistrements: [article, article] }));
    expect(r.entetes).toHaveLength(9);
    expect(r.lignes[0]).toHaveLength(9);
  });

  it('headers, cells and density follow the table layout', () => {
    let disposition = avecSurchargeColonne(dispositionParDefaut(), 'valeur_stock', { h: 'center' });
    disposition = avecSurchargeCellule(disposition, 'r1', 'valeur_stock', { h: 'left', pad: 'confort' });
    disposition = { ...disposition, densiteGlobale: 'compact' };
    const r = assemblerRequete(
      options({ type: 'liste', disposition, enregistrements: [{ ...article, id: 'r1' }, { ...article, id: 'r2' }] }),
    );
    const col = provisions.colonnes.indexOf('valeur_stock');
    expect(r.densiteTableau).toBe('compact');
    expect(r.alignements).toEqual(['center', 'left', 'left', 'right', 'center', 'center']);
    expect(r.alignementsEntetes![col]).toEqual({ h: 'center', v: 'middle', pad: 'compact' });
    expect(r.alignementsCellules![0][col]).toEqual({ h: 'left', v: 'middle', pad: 'confort' });
    expect(r.alignementsCellules![1][col].h).toBe('center');
    expect(r.lignes[0][col]).toBe('50 000 FCFA');
  });
});

describe('blank form', () => {
  it('numbered rows with the bookkeeping columns, computed fields left out, cut to the page', () => {
    const p = requeteVierge(personnel, structure, 'portrait', maintenant);
    expect(p.entetes).toEqual(['Repère', ...personnel.champs.slice(0, 5).map((c) => c.libelle), 'Reporté', 'Réf. app']);
    expect(p.lignes).toHaveLength(12);
    expect(p.lignes[11]).toEqual(['12', '', '', '', '', '', '[ ]', '']);
    expect(p).toMatchObject({ titre: `Fiche de saisie vierge — ${personnel.nom}`, signable: false });
    expect(p.reference).toBeUndefined();
    const l = requeteVierge(personnel, structure, 'landscape', maintenant);
    expect(l.lignes).toHaveLength(10);
    expect(l.entetes).toHaveLength(11);
    expect(l.entetes).not.toContain(personnel.champs.find((c) => c.cle === 'montant_total')!.libelle);
    expect(nomFichierVierge('module1', 'portrait')).toBe('fiche-vierge-module1-portrait.pdf');
  });
});
