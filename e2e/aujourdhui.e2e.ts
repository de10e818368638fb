// The household's day in Chromium against the real program: the dashboard's "Aujourd'hui" card at 1280
// and 360 px, a group opening its module's list filtered to exactly its records (and the control that
// clears it), a line opening its record, the shopping list saved as PDF (read back with pdftotext) and
// its WhatsApp text (checked as the program is asked to open it, never opened).
import { execFileSync } from 'node:child_process';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { analyser } from './accessibilite';
import { commande, creerProprietaire, pageDeverrouillee, preparerBanc } from './programme';

// No sample records: their dates are fixed, so the day they would add to depends on the day the test runs.
const banc = preparerBanc({ vide: true });
beforeAll(async () => {
  await creerProprietaire(banc.programme);
  await foyer();
}, 60_000);

// The household is in the Congo (the default profile): its day is the UTC+1 calendar day.
const deux = (n: number) => String(n).padStart(2, '0');
const jourDans = (jours: number) => {
  const d = new Date(Date.now() + 3_600_000 + jours * 86_400_000);
  return `${deux(d.getUTCDate())}/${deux(d.getUTCMonth() + 1)}/${d.getUTCFullYear()}`;
};

async function foyer() {
  const enregistrer = (table: string, enregistrement: Record<string, unknown>) =>
    commande(banc.programme, 'enregistrer', { table, enregistrement });
  await enregistrer('provisions_stocks', {
    code_article: 'ART-FAR', designation: 'Farine de manioc', categorie: 'Céréales & Féculents', unite: 'Sac',
    quantite_stock: 0, seuil_alerte: 2, prix_unitaire: 15000, date_achat: jourDans(-10), lieu_achat: 'Marché Total', statut: 'Disponible',
  });
  await enregistrer('menus_repas', {
    reference_menu: 'MEN-1', date_repas: jourDans(0), moment_repas: 'Dîner', plat_principal: 'Fufu et pondu',
    code_article: 'ART-FAR', quantite: 6, prix_unitaire: 1000, statut: 'Planifié',
  });
  await enregistrer('menus_repas', {
    reference_menu: 'MEN-2', date_repas: jourDans(3), moment_repas: 'Déjeuner', plat_principal: 'Liboké de poisson',
    code_article: 'ART-DISPARU', quantite: 6, prix_unitaire: 1000, statut: 'Planifié',
  });
  for (const [designation, jours, statut] of [['Nettoyer le frigo', -2, 'À faire'], ['Balayer la cour', 0, 'En cours'], ['Lessive', 0, 'Terminé']] as const) {
    await enregistrer('taches_menage', {
      reference_tache: `TAC-${designation.length}`, date_prevue: jourDans(jours), zone_maison: 'Cuisine & Garde-manger',
      designation, frequence: 'Ponctuelle', priorite: 'Haute', responsable: 'Mireille', quantite: 30, statut,
    });
  }
  await enregistrer('budget_foyer', {
    reference_mvt: 'CAI-EAU', date_mvt: jourDans(0), type_mouvement: 'Sortie', categorie_foyer: 'Eau / LCDE',
    designation: 'Facture eau', mode_paiement: 'M-Pesa', montant_mvt: 18000, date_echeance: jourDans(3), statut: 'À payer',
  });
}

const carte = (page: Page) => page.getByTestId('carte-aujourdhui');
const groupe = (page: Page, cle: string) => carte(page).locator(`[data-groupe="${cle}"]`);

async function accueil(page: Page) {
  await page.getByRole('button', { name: 'Accueil' }).first().click().catch(() => undefined);
  await carte(page).waitFor();
}

describe("Aujourd'hui", () => {
  it('1280 px: the first card, its four groups in order, "À faire" opening exactly its chores, the filter cleared', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 900 } });
    await carte(page).waitFor();
    // The first card of the dashboard, before the key figures.
    const premiere = await page.locator('.tavrim-tableau-de-bord .tavrim-carte').first().getAttribute('data-testid');
    expect(premiere).toBe('carte-aujourdhui');
    expect(await carte(page).locator('h4').allTextContents()).toEqual(['À acheter (1)', 'À cuisiner (1)', 'À faire (2)', 'À payer (1)']);
    expect(await groupe(page, 'acheter').textContent()).toContain('Farine de manioc');
    expect(await groupe(page, 'cuisiner').textContent()).toContain("Fufu et pondu");
    expect(await groupe(page, 'faire').locator('li').allTextContents()).toEqual([
      expect.stringContaining('Nettoyer le frigo'),
      expect.stringContaining('Balayer la cour'),
    ]);
    expect(await groupe(page, 'faire').textContent()).toContain('En retard');
    expect(await groupe(page, 'payer').textContent()).toContain('18 000 FCFA');
    expect(await analyser(page, 'Aujourd\'hui 1280')).toEqual([]);

    await groupe(page, 'faire').getByRole('button', { name: 'À faire (2)' }).click();
    const filtre = page.locator('.tavrim-filtre-special');
    await filtre.waitFor();
    expect((await filtre.textContent())!.replace(/[\s\u00a0]+/g, ' ')).toContain("Filtre : À faire (Aujourd'hui) (2)");
    await page.locator('.tavrim-liste').scrollIntoViewIfNeeded();
    const lignes = page.locator('.tavrim-liste tbody tr[data-id]');
    expect(await lignes.count()).toBe(2);
    expect(await analyser(page, 'liste filtrée 1280')).toEqual([]);
    await filtre.getByRole('button', { name: 'Retirer le filtre' }).click();
    await filtre.waitFor({ state: 'detached' });
    expect(await lignes.count()).toBeGreaterThan(2);

    // The stock alert of the Provisions opens the records it counts, with the same filter.
    await accueil(page);
    await groupe(page, 'acheter').getByRole('button', { name: 'À acheter (1)' }).click();
    await page.locator('.tavrim-filtre-special').waitFor();
    await page.locator('.tavrim-liste').scrollIntoViewIfNeeded();
    expect(await page.locator('.tavrim-liste tbody tr[data-id]').count()).toBe(1);
    await page.locator('.tavrim-filtre-special').getByRole('button', { name: 'Retirer le filtre' }).click();
    await page.getByRole('button', { name: /^Articles en alerte stock/ }).click();
    await page.locator('.tavrim-filtre-special', { hasText: 'Articles en alerte stock' }).waitFor();
    await page.close();
  }, 180_000);

  it('the shopping list is saved as an A4 PDF and sent as a WhatsApp text to a contact chosen in WhatsApp', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 900 } });
    await carte(page).getByRole('button', { name: 'Liste de courses' }).click();
    const dialogue = page.getByRole('dialog');
    await dialogue.waitFor();
    expect(await dialogue.textContent()).toContain('Article introuvable (ART-DISPARU)');
    expect(await analyser(page, 'liste de courses')).toEqual([]);

    await dialogue.getByRole('button', { name: 'Enregistrer le PDF' }).click();
    const info = dialogue.locator('.tavrim-carte-info span').filter({ hasText: /^Fichier enregistré dans\u00a0: / });
    await info.waitFor({ timeout: 60_000 });
    const [, chemin] = /^Fichier enregistré dans\u00a0: (.+\.pdf)/.exec((await info.textContent())!)!;
    const pdf = execFileSync('pdftotext', ['-layout', chemin, '-'], { encoding: 'utf8' }).replace(/[\s\u00a0\u202f]+/g, ' ');
    expect(pdf).toContain(`LISTE DE COURSES — ${jourDans(0)}`);
    expect(pdf).toContain('Famille Essai');
    expect(pdf).toMatch(/Farine de manioc 3 Sac 15 000 FCFA 45 000 FCFA pour : Fufu et pondu/);
    expect(pdf).toContain('Article introuvable (ART-DISPARU)');
    expect(pdf).toContain('Total estimé');
    expect(pdf).toContain('Page 1 sur 1');

    const envoi = page.waitForRequest((r) => r.url().endsWith('/api/hote/ouvrir_url_externe'));
    await dialogue.getByRole('button', { name: 'Envoyer sur WhatsApp' }).click();
    const lien = new URL((JSON.parse((await envoi).postData()!) as { url: string }).url);
    expect(`${lien.origin}${lien.pathname}`).toBe('https://wa.me/');
    const texte = lien.searchParams.get('text')!.split('\n');
    expect(texte[0]).toBe(`Liste de courses — Famille Essai (${jourDans(0)})`);
    expect(texte).toContain(`- Farine de manioc\u00a0: 3 Sac × 15 000 FCFA = 45 000 FCFA (pour\u00a0: Fufu et pondu (${jourDans(0)}))`);
    expect(texte.at(-1)).toMatch(/^Total estimé\u00a0: /);
    await page.close();
  }, 180_000);

  it('360 px: the card reads whole, a line opens its record', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 360, height: 740 } });
    await carte(page).waitFor();
    const largeur = await carte(page).evaluate((e) => [e.scrollWidth, e.clientWidth]);
    expect(largeur[0]).toBeLessThanOrEqual(largeur[1]);
    expect(await analyser(page, "Aujourd'hui 360")).toEqual([]);
    await groupe(page, 'payer').getByRole('button', { name: /Facture eau/ }).click();
    await page.locator('.tavrim-barre-module h2', { hasText: 'Fiche · Opération foyer' }).waitFor();
    await page.close();
  }, 120_000);
});
