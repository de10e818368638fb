import { describe, expect, it } from 'vitest';
import { lienWhatsApp } from '../lib/whatsapp';
import { structureDepuis } from '../lib/montant';
import type { Courses } from './aujourdhui';
import { requeteCourses, texteCsvCourses, texteWhatsAppCourses } from './courses';

const structure = structureDepuis({ nomOrganisme: 'Famille Kabasele', devise: 'CDF' });
const courses: Courses = {
  lignes: [
    { id: 'p-riz', titre: 'Riz parfumé 25 kg', unite: 'Sac', quantite: 2, prix: 17500, montant: 35000, exemple: false,
      pour: [{ plat: 'Saka-saka', date: '16/12/2026' }, { plat: 'Ndolé', date: '18/12/2026' }] },
    { id: 'p-savon', titre: '=Savon; "extra"', unite: '', quantite: 1, prix: 6000, montant: 6000, exemple: false, pour: [] },
  ],
  introuvables: [{ titre: 'Article introuvable', reference: 'ART-DISPARU', pour: { plat: 'Liboké', date: '17/12/2026' } }],
  total: 41000,
};

describe('shopping list', () => {
  it('is one WhatsApp line per item, with the dishes, the missing article and the total, sent to no number', () => {
    const texte = texteWhatsAppCourses(courses, structure, '14/12/2026');
    expect(texte.split('\n')).toEqual([
      'Liste de courses — Famille Kabasele (14/12/2026)',
      '- Riz parfumé 25 kg\u00a0: 2 Sac × 17 500 CDF = 35 000 CDF (pour\u00a0: Saka-saka (16/12/2026), Ndolé (18/12/2026))',
      '- =Savon; "extra"\u00a0: 1 × 6 000 CDF = 6 000 CDF',
      '- Article introuvable (ART-DISPARU) pour\u00a0: Liboké (17/12/2026)',
      'Total estimé\u00a0: 41 000 CDF',
    ]);
    expect(lienWhatsApp(texte, '')).toMatch(/^https:\/\/wa\.me\/\?text=Liste%20de%20courses/);
  });

  it('prints a box to tick per line, the missing article and the estimated total', () => {
    const r = requeteCourses(courses, structure, '14/12/2026');
    expect(r.caseACocher).toBe(true);
    expect(r.entetes).toHaveLength(6);
    expect(r.lignes.map((l) => l[0])).toEqual(['', '', '']);
    expect(r.lignes[2].slice(1, 3)).toEqual(['Article introuvable (ART-DISPARU)', '—']);
    expect(r.ligneTotaux).toEqual(['', 'TOTAL (3)', '', 'Total estimé', '41 000 CDF', '']);
  });

  it('exports CSV with the module exports rules: BOM, ";", CR LF, quotes and formulas neutralised', () => {
    const lignes = texteCsvCourses(courses).split('\r\n');
    expect(lignes[0]).toBe('\uFEFFArticle;Quantité;Unité;Prix unitaire;Montant estimé;Pour les menus');
    expect(lignes[2]).toBe(`"'=Savon; ""extra""";1;;6000;6000;`);
    expect(lignes[3]).toBe('Article introuvable (ART-DISPARU);;;;;pour\u00a0: Liboké (17/12/2026)');
  });
});
