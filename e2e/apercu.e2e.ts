// The A4 viewer and printing in Chromium against the real program: sheets of a 17-record list in both
// orientations, zoom bounds, the orientation pair, a landscape record sheet, the escaped print page,
// and an axe scan of the viewer on a desktop and a phone.
import { beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { commande, pageDeverrouillee, preparerBanc } from './programme';
import { analyser } from './accessibilite';

const banc = preparerBanc();
const BUREAU = { width: 1280, height: 900 };
const TELEPHONE = { width: 390, height: 800 };
const PIEGE = 'Riz <b>brisé</b> & huile';

beforeAll(async () => {
  // Three sample provisions are there already: 14 more make 17.
  for (let i = 1; i <= 14; i++) {
    await commande(banc.programme, 'enregistrer', {
      table: 'provisions_stocks',
      enregistrement: {
        code_article: `ART-${String(i).padStart(2, '0')}`,
        designation: i === 1 ? PIEGE : `Article ${i}`,
        quantite_stock: i,
        prix_unitaire: 1000,
        statut: 'Disponible',
      },
    });
  }
});

async function provisions(taille = BUREAU): Promise<Page> {
  const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: taille });
  // The system print dialog has no place in a headless run.
  await page.addInitScript(() => { window.print = () => undefined; });
  const barre = taille === TELEPHONE ? '.tavrim-barre-inferieure' : '.tavrim-barre-laterale';
  await page.locator(barre).getByRole('button', { name: /^(Provisions|Courses, provisions et stocks)$/ }).first().click();
  await page.locator('.tavrim-titre-module', { hasText: 'Courses, provisions et stocks' }).waitFor();
  return page;
}

async function ouvrirFiche(page: Page, code: string): Promise<void> {
  await page.getByRole('searchbox', { name: /^Rechercher dans / }).fill(code);
  await page.getByRole('row', { name: new RegExp(code) }).getByRole('button', { name: 'Ouvrir' }).click();
}

const visualiseur = (page: Page) => page.getByRole('dialog', { name: /^Visualiseur PDF A4 : / });
const indicateur = (page: Page) => visualiseur(page).locator('.tavrim-visualiseur-page');
const lignesFeuille = (page: Page) => visualiseur(page).locator('.tavrim-a4-table tbody tr');
const zoom = (page: Page) => visualiseur(page).locator('.tavrim-visualiseur-pourcent').textContent();

describe('A4 viewer', () => {
  it('cuts 17 records into 2 sheets in both orientations, totals and signature on the last', async () => {
    const page = await provisions();
    await page.getByRole('button', { name: 'Aperçu', exact: true }).click();
    const v = visualiseur(page);
    await v.waitFor();
    expect(await v.getAttribute('aria-label')).toBe('Visualiseur PDF A4\u00a0: État — Courses, provisions et stocks');
    // Lists are landscape unless chosen otherwise: 10 + 7.
    expect(await indicateur(page).textContent()).toBe('Page 1 / 2');
    expect(await lignesFeuille(page).count()).toBe(10);
    expect(await v.getByRole('button', { name: 'Préc.' }).isDisabled()).toBe(true);
    expect(await v.locator('.tavrim-a4-signature, .tavrim-a4-table tfoot').count()).toBe(0);
    await v.getByRole('button', { name: 'Suiv.' }).click();
    expect(await indicateur(page).textContent()).toBe('Page 2 / 2');
    expect(await lignesFeuille(page).count()).toBe(7);
    expect(await v.getByRole('button', { name: 'Suiv.' }).isDisabled()).toBe(true);
    expect(await v.locator('.tavrim-a4-table tfoot td').first().textContent()).toBe('TOTAL (17)');
    expect(await v.locator('.tavrim-a4-signature').count()).toBe(1);
    expect(await v.locator('.tavrim-a4-pied strong').textContent()).toBe('A4 Paysage · Page 2 / 2');

    // Portrait from sheet 2: back to sheet 1, 16 + 1, and fitted to the width again.
    await v.getByRole('button', { name: 'Zoom avant' }).click();
    await v.getByRole('group', { name: 'Orientation A4' }).getByRole('button', { name: 'Portrait' }).click();
    expect(await indicateur(page).textContent()).toBe('Page 1 / 2');
    expect(await lignesFeuille(page).count()).toBe(16);
    expect(await v.getByRole('button', { name: 'Largeur' }).getAttribute('aria-pressed')).toBe('true');
    await v.getByRole('button', { name: 'Suiv.' }).click();
    expect(await lignesFeuille(page).count()).toBe(1);
    // The choice is the list orientation: the list's own selector follows.
    await page.keyboard.press('Escape');
    expect(await v.count()).toBe(0);
    const selecteur = page.getByRole('radiogroup', { name: 'Orientation du document A4 (impression et PDF)' });
    expect(await selecteur.getByRole('radio', { name: 'Portrait' }).getAttribute('aria-checked')).toBe('true');
    await page.close();
  });

  it('zooms by steps within 20 % and 200 %, and closes on the shell back request', async () => {
    const page = await provisions({ width: 1000, height: 800 });
    await page.getByRole('button', { name: 'Aperçu', exact: true }).click();
    const v = visualiseur(page);
    await v.waitFor();
    // A landscape sheet is wider than this stage: the width fit is below 100 %.
    const largeur = Number((await zoom(page))!.replace(' %', ''));
    expect(largeur).toBeLessThan(100);
    expect(largeur).toBeGreaterThan(75);
    for (let i = 0; i < 10; i++) await v.getByRole('button', { name: 'Zoom arrière' }).click();
    expect(await zoom(page)).toBe('20 %');
    expect(await v.getByRole('button', { name: 'Largeur' }).getAttribute('aria-pressed')).toBe('false');
    for (let i = 0; i < 20; i++) await v.getByRole('button', { name: 'Zoom avant' }).click();
    expect(await zoom(page)).toBe('200 %');
    await v.getByRole('button', { name: 'Page' }).click();
    expect(Number((await zoom(page))!.replace(' %', ''))).toBeLessThan(largeur);
    await v.getByRole('button', { name: 'Plein écran' }).click();
    expect(await v.getByRole('button', { name: 'Réduire' }).count()).toBe(1);
    await page.evaluate(() => window.dispatchEvent(new Event('tavrim-back')));
    expect(await v.count()).toBe(0);
    // The back request closed the viewer only: the module is still shown.
    expect(await page.locator('.tavrim-titre-module').textContent()).toBe('Courses, provisions et stocks');
    await page.close();
  });

  it('draws a landscape record sheet with bold label columns 1 and 3', async () => {
    const page = await provisions();
    await ouvrirFiche(page, 'ART-05');
    await page.getByRole('radio', { name: 'Paysage' }).click();
    await page.getByRole('button', { name: 'Aperçu', exact: true }).click();
    const v = visualiseur(page);
    await v.waitFor();
    expect(await v.getAttribute('aria-label')).toBe('Visualiseur PDF A4\u00a0: Provision foyer');
    expect(await v.locator('.tavrim-a4-table thead th').allTextContents()).toEqual(['Rubrique', 'Information', 'Rubrique', 'Information']);
    expect(await lignesFeuille(page).count()).toBe(7);
    const poids = await lignesFeuille(page).first().locator('td').evaluateAll((tds) =>
      tds.map((td) => Number(getComputedStyle(td).fontWeight)));
    expect(poids[0]).toBeGreaterThanOrEqual(700);
    expect(poids[2]).toBeGreaterThanOrEqual(700);
    expect(poids[1]).toBeLessThan(700);
    expect(poids[3]).toBeLessThan(700);
    await page.close();
  });

  it('prints a page where "<" and "&" stay text, through a hidden frame', async () => {
    const page = await provisions();
    await ouvrirFiche(page, 'ART-01');
    await page.getByRole('button', { name: 'Imprimer', exact: true }).click();
    await page.locator('.tavrim-carte-info span', { hasText: "Aperçu d'impression A4 envoyé vers l'imprimante. (" }).waitFor();
    const impression = await page.evaluate(() => {
      const cadre = document.querySelector<HTMLIFrameElement>('iframe.tavrim-cadre-impression')!;
      const doc = cadre.contentDocument!;
      return {
        cache: getComputedStyle(cadre).visibility,
        valeurs: [...doc.querySelectorAll('tbody td')].map((td) => td.textContent),
        balisesB: doc.querySelectorAll('td b').length,
        pied: doc.querySelector('.pied')!.textContent,
        style: doc.querySelector('style')!.textContent,
      };
    });
    expect(impression.cache).toBe('hidden');
    expect(impression.valeurs).toContain(PIEGE);
    expect(impression.balisesB).toBe(0);
    expect(impression.pied).toMatch(/^A4 (Portrait|Paysage) · Page 1 \/ 1$/);
    // Record sheets are portrait unless chosen otherwise.
    expect(impression.style).toContain('@page { size: A4 portrait; margin: 12mm; }');
    await page.close();
  });

  it('remembers each document type\'s orientation from the settings, and restores the recommended ones', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: BUREAU });
    await page.getByRole('button', { name: 'Paramètres' }).first().click();
    const carte = page.locator('#parametres-orientation');
    const ligne = (texte: string) => carte.locator('.tavrim-ligne-orientation', { hasText: texte });
    expect(await ligne('Fiches vierges').textContent()).toContain('(Recommandé\u00a0: Paysage)');
    await ligne('Fiches individuelles').getByRole('radio', { name: 'Paysage' }).click();
    await page.locator('.tavrim-carte-info span', { hasText: 'Orientation des fiches individuelles enregistrée\u00a0: Paysage.' }).waitFor();
    const stocke = () => page.evaluate(() => JSON.parse(localStorage.getItem('tavrim-doc-orientation-v1') ?? 'null'));
    expect(await stocke()).toMatchObject({ fiche: 'landscape', derniere: 'landscape', liste: 'landscape' });
    await carte.getByRole('button', { name: 'Rétablir les recommandations (Portrait / Paysage)' }).click();
    await page.locator('.tavrim-carte-info span', {
      hasText: 'Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).',
    }).waitFor();
    expect(await stocke()).toBeNull();
    expect(await ligne('Fiches individuelles').getByRole('radio', { name: 'Portrait' }).getAttribute('aria-checked')).toBe('true');
    await page.close();
  });

  it('has no serious axe finding on a desktop and on a phone', async () => {
    const constats: string[] = [];
    for (const [taille, nom] of [[BUREAU, 'bureau'], [TELEPHONE, 'téléphone']] as const) {
      const page = await provisions(taille);
      if (taille === TELEPHONE) await page.getByRole('button', { name: 'Outils ▾' }).click();
      await page.getByRole('button', { name: 'Aperçu', exact: true }).click();
      await visualiseur(page).waitFor();
      constats.push(...(await analyser(page, `visualiseur ${nom}`)));
      if (taille === TELEPHONE) {
        const boite = await visualiseur(page).boundingBox();
        expect(boite!.width).toBeLessThanOrEqual(390);
      }
      await page.close();
    }
    expect(constats).toEqual([]);
  });
});
