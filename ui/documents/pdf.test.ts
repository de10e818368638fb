// Produced PDFs read back with poppler's own tools.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it, vi } from 'vitest';
import { trouverModule } from '../core/catalogue';
import { structureParDefaut, type ProfilStructure } from '../lib/montant';
import { exporterFicheVierge, exporterPdf, genererPdf } from './pdf';
import { assemblerRequete, requeteVierge } from './requete';
import type { Orientation, RequeteDocument } from './types';

const dossier = mkdtempSync(join(tmpdir(), 'tavrim-pdf-'));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));
const provisions = trouverModule('module1')!;
const logo = (nom: string) =>
  `data:image/png;base64,${readFileSync(join(__dirname, '../../assets/medias/logos', nom)).toString('base64')}`;

async function lire(requete: RequeteDocument) {
  const r = await genererPdf(requete);
  if (!r.ok) throw new Error(r.message);
  const chemin = join(dossier, `${Math.random().toString(36).slice(2)}.pdf`);
  writeFileSync(chemin, Buffer.from(r.base64, 'base64'));
  const info = execFileSync('pdfinfo', [chemin], { encoding: 'utf8' });
  return {
    pages: Number(/Pages:\s+(\d+)/.exec(info)![1]),
    taille: /Page size:\s+([\d.]+ x [\d.]+)/.exec(info)![1],
    texte: execFileSync('pdftotext', ['-layout', chemin, '-'], { encoding: 'utf8' }),
    images: execFileSync('pdfimages', ['-list', chemin], { encoding: 'utf8' }).trim().split('\n').length - 2,
    definition: r.definition,
  };
}

const articles = (n: number) =>
  Array.from({ length: n }, (_, i) => ({
    id: `id-${i}`,
    code_article: `ART-${String(i + 1).padStart(4, '0')}`,
    designation: `Article ${i + 1}`,
    categorie: 'Épicerie',
    quantite_stock: 2,
    prix_unitaire: 1500,
    valeur_stock: 3000,
    statut: 'Disponible',
  }));

const requeteListe = (n: number, orientation: Orientation, structure: ProfilStructure = structureParDefaut()) =>
  assemblerRequete({
    module: provisions,
    structure,
    enregistrements: articles(n),
    titre: `État — ${provisions.nom}`,
    orientation,
    type: 'liste',
    maintenant: new Date(2026, 10, 4),
  });

describe('PDF read back', () => {
  it('a long landscape list: A4 lying, upper-case title, headers, totals row, each page numbered', async () => {
    const pdf = await lire(requeteListe(70, 'landscape'));
    expect(pdf.taille).toBe('841.89 x 595.28');
    expect(pdf.pages).toBeGreaterThanOrEqual(3);
    expect(pdf.texte).toContain(`ÉTAT — ${provisions.nom.toLocaleUpperCase('fr-FR')}`);
    const pages = pdf.texte.split('\f').filter((p) => p.trim());
    expect(pages).toHaveLength(pdf.pages);
    pages.forEach((page, i) => {
      expect(page).toContain(`A4 Paysage · Page ${i + 1} sur ${pdf.pages}`);
      // The header row repeats on every page.
      expect(page).toContain(provisions.champs[1].libelle);
    });
    expect(pages.at(-1)).toMatch(/TOTAL \(70\).*210 000 FCFA.*105 000 FCFA/);
    expect(pages.at(-1)).toContain('Signature et cachet');
    expect(pdf.texte).toContain('ART-0070');
  }, 60_000);

  it('a portrait record sheet with imported logo, signature and stamp; a blank form without signature', async () => {
    const structure: ProfilStructure = {
      ...structureParDefaut(),
      afficherLogo: true,
      apposerSignature: true,
      apposerCachet: true,
      logoDataUrl: logo('logo-domelia-256.png'),
      signatureDataUrl: logo('signature-tavrim.png'),
      cachetDataUrl: logo('cachet-tavrim.png'),
      villeSignature: '',
      signataireFonction: '',
      signataireTitre: 'M.',
    };
    const fiche = await lire(
      assemblerRequete({
        module: provisions, structure, enregistrements: articles(1), titre: 'Article', orientation: 'portrait',
        type: 'fiche', maintenant: new Date(2026, 10, 4),
      }),
    );
    expect(fiche.taille).toBe('595.28 x 841.89');
    expect(fiche.pages).toBe(1);
    // The text as poppler reads it back: a plain space before the colon.
    expect(fiche.texte).toContain('Réf. : ART-0001');
    expect(fiche.texte).toContain('Information enregistrée');
    expect(fiche.texte).toMatch(/Fait à ________, le 04\/11\/2026/);
    expect(fiche.texte).toContain('Le Responsable');
    expect(fiche.texte).toContain('Signature importée');
    expect(fiche.texte).toMatch(/^\s*M\.\s*$/m);
    expect(fiche.texte).toContain('A4 Portrait · Page 1 sur 1');
    expect(fiche.images).toBeGreaterThanOrEqual(3);

    const saisies: string[] = [];
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: () => 'blob:x', revokeObjectURL: () => {} }));
    const clic = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      saisies.push(this.download);
    });
    const vierge = await exporterFicheVierge(provisions, structureParDefaut(), 'portrait');
    expect(vierge).toMatchObject({ ok: true, orientation: 'portrait', message: 'Fichier « fiche-vierge-module1-portrait.pdf » téléchargé.' });
    const blanc = await lire(requeteVierge(provisions, structureParDefaut(), 'landscape'));
    expect(blanc.taille).toBe('841.89 x 595.28');
    expect(blanc.texte).toMatch(/Repère.*Reporté\s+Réf\. app/);
    expect(blanc.texte).toMatch(/^\s*10\s+\[ ?\]\s*$/m);
    expect(blanc.texte).not.toContain('Signature et cachet');
    expect((await exporterPdf(requeteListe(2, 'portrait'), 'module1-portrait-1')).chemin).toBe('module1-portrait-1.pdf');
    expect(saisies).toEqual(['fiche-vierge-module1-portrait.pdf', 'module1-portrait-1.pdf']);
    clic.mockRestore();
    vi.unstubAllGlobals();
  }, 60_000);

  it('sizes list columns by content: a 150-character dish wraps, dates, codes and amounts stay whole', async () => {
    const plat = 'Poulet braisé aux légumes du marché, sauce arachide maison, bananes plantains mûres, riz parfumé et piment doux servi à part pour les enfants du quartier';
    expect(plat.length).toBeGreaterThanOrEqual(150);
    const menus = trouverModule('module2')!;
    for (const orientation of ['portrait', 'landscape'] as const) {
      const requete = assemblerRequete({
        module: menus, structure: structureParDefaut(), titre: `État — ${menus.nom}`, orientation, type: 'liste',
        maintenant: new Date(2026, 11, 14),
        enregistrements: [
          { id: 'm1', reference_menu: 'MEN-2026-3071', date_repas: '14/12/2026', jour_semaine: 'Lundi', moment_repas: 'Déjeuner', plat_principal: plat, quantite: 12, montant_total: 2028000 },
          { id: 'm2', reference_menu: 'MEN-2026-3072', date_repas: '15/12/2026', jour_semaine: 'Mardi', moment_repas: 'Dîner', plat_principal: 'Riz', quantite: 4, montant_total: 6000 },
        ],
      });
      const { texte } = await lire(requete);
      for (const entier of ['MEN-2026-3071', '14/12/2026', '2 028 000 FCFA', 'TOTAL (2)', '2 034 000 FCFA']) {
        expect(texte, `${orientation} ${entier}`).toContain(entier);
      }
      // The dish wraps over a few lines beside them, not over eight.
      const lignesPlat = texte.split('\n').filter((l) => /Poulet|légumes|arachide|plantains|parfumé|piment|enfants|quartier/.test(l));
      expect(lignesPlat.length, orientation).toBeLessThanOrEqual(orientation === 'portrait' ? 5 : 4);
    }
  }, 60_000);

  it('an image that is neither PNG, JPEG nor WebP gives the export error and saves nothing', async () => {
    const gif = 'data:image/png;base64,R0lGODlhAQABAAAAACw=';
    const clic = vi.spyOn(HTMLAnchorElement.prototype, 'click');
    const r = await exporterPdf(requeteListe(2, 'portrait', { ...structureParDefaut(), afficherLogo: true, logoDataUrl: gif }), 'x');
    expect(r).toEqual({ ok: false, chemin: '', message: 'Erreur export PDF\u00a0: Impossible de charger ce fichier image.' });
    expect(clic).not.toHaveBeenCalled();
    // An image the document does not show is not read at all.
    expect((await genererPdf(requeteListe(2, 'portrait', { ...structureParDefaut(), logoDataUrl: gif }))).ok).toBe(true);
  }, 60_000);
});
